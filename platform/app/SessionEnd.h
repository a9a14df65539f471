// The desktop's session management, connected to the application object; not for use outside
// platform/app.
#pragma once

// Routes the session manager's logout to the application object: its save phase (the request to
// commit data) to Application->QueryEndSession, cancelling the logout when the program refuses,
// and the end of the session (the quit that follows) to Application->EndSession. Connected once;
// harmless without a manager.
void ConnectSessionManager();

