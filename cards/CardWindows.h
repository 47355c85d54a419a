// The card windows: lost-card replacement and batch enrolment.
#pragma once

void RegisterCardWindows();
