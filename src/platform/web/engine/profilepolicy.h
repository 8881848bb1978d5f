#pragma once
// The engine's side of what the disc's pages may reach (pagepolicy.h).
class QWebEngineProfile;

// Puts the request filter, the settings and the link guard on the profile every browser shares.
void ApplyPagePolicy(QWebEngineProfile* profile);
