#pragma once
// The embedded web engine is prepared before the application object exists.

// Shares OpenGL contexts (the engine needs it), quiets the engine, and switches its sandbox off
// only when the process runs as root, where Chromium refuses to start with it on.
void PrepareWebEngine();

// The root half of it alone: called again before the engine first starts, so that a program that
// did not prepare the engine (a test, a tool) still gets a working one when run as root.
void DisableWebEngineSandboxForRoot();
