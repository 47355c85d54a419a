// The workstation's time zone, read once.
#pragma once

// Without TZ the C library looks at /etc/localtime again at every local-time conversion (one
// file check each: most of the time of a run that converts a million swipe times). When TZ is
// unset, this points it at that same file once, so every conversion keeps the same zone and the
// file is read one time. Call at the start.
void KeepLocalZoneRead();
