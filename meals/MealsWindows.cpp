#include "meals/MealsWindows.h"

#include "meals/frmMealData.h"
#include "meals/frmMealSetting.h"
#include "shell/WindowRegistry.h"

void RegisterMealsWindows()
{
    RegisterWindowClass<frmMealSetting>(QStringLiteral("frmMealSetting"));
    RegisterWindowClass<frmMealData>(QStringLiteral("frmMealData"));
}
