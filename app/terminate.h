#pragma once

// A session that ends (the user logs out, a service manager stops the
// program) asks with SIGTERM, and gives no leave to ask questions. From the
// call on, SIGTERM (and SIGINT and SIGHUP, from the terminal the program
// was started in) closes every window as if its close box were pressed: the
// main window without the close question, even one that is open at the time,
// and without marking its notes saved (on Wayland, once each window's last
// frame is back from the compositor). The program then ends as it does when
// its last window closes.
void EndOnTerminate();
