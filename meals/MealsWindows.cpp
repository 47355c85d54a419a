#include "meals/MealsWindows.h"

#include "shell/WindowRegistry.h"

void RegisterMealsWindows()
{
}
