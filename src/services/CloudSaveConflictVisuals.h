#pragma once
// The cloud-save screens' name for the shared busy spinner and panel helpers.
#include "app/ui/BusySpinner.h"
using CloudSaveConflictVisuals = BusySpinner;
