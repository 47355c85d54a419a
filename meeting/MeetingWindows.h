// The meeting sign-in windows, by name.
#pragma once

void RegisterMeetingWindows();
