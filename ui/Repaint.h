#pragma once

// Lets the windows repaint during a long operation that runs inside a click handler: processes pending
// paint and window-system events (never user input) at most every 50 ms, so it may be called after every
// step of the work at negligible cost.
void keepWindowsPainted();
