/*
 * Registers the four meal windows under string names, which lets MealReportWindow open the meal
 * run without including its class.
 */
#include "meals/MealsWindows.h"

#include "meals/frmMealData.h"
#include "meals/frmMealReport.h"
#include "meals/frmMealSetting.h"
#include "meals/frmMealTotal.h"
#include "shell/WindowRegistry.h"

void RegisterMealsWindows()
{
    RegisterWindowClass<frmMealSetting>(QStringLiteral("frmMealSetting"));
    RegisterWindowClass<frmMealData>(QStringLiteral("frmMealData"));
    RegisterWindowClass<frmMealReport>(QStringLiteral("frmMealReport"));
    RegisterWindowClass<frmMealTotal>(QStringLiteral("frmMealTotal"));
}
