// The meal settings, calculation and report windows, registered by name.
#pragma once

void RegisterMealsWindows();
