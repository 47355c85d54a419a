// Registers the windows of the database maintenance and the start-up road's database chooser.
#pragma once

void RegisterMaintenanceWindows();
