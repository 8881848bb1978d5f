#pragma once
// What the disc's pages may reach: files inside the disc folder and nothing else. No request leaves
// the program (the profile refuses every other URL and the engine is started with its network paths
// that bypass requests closed), and a page's scripts read nothing outside the folder. The rules on
// the engine's side are in engine/profilepolicy.h; these are plain Qt, in the program and in the
// engine's layer alike.
#include <QByteArray>
#include <QString>
#include <QUrl>

// The folder the pages live in; until set, the current directory (the program's disc).
void SetPageFolder(const QString& folder);
QString PageFolder();

// A regular file inside the page folder, symbolic links resolved: a page may be moved to it.
bool IsPageFile(const QUrl& url);
// What a page may load: a page file, a file inside the folder that does not exist (the engine then
// shows its error), or what the engine makes itself (data:, blob:, about:). Never a folder.
bool IsPageResource(const QUrl& url);

// Adds a switch to the engine's command line (QTWEBENGINE_CHROMIUM_FLAGS) unless it is there
// already, in any form.
void AddEngineSwitch(const QByteArray& name, const QByteArray& value = {});

// Engine switches: no WebRTC over anything but a proxy, no host name or address resolves, which
// closes WebRTC over TCP, WebTransport and prefetches, and no QUIC. Put at the end of the
// engine's switches before it starts, so that no copy in the environment overrides them; safe to call
// more than once.
void PreparePageIsolation();
