// The frame both upload windows share: the toolbar, the ticked targets above and the result
// lines below, each grid taking half the height.
#pragma once

class CoolGrid;
class QDialog;
class QToolBar;

struct UploadWindowParts {
    QToolBar *toolBar;
    CoolGrid *targets; // objectName "CoolGrid"
    CoolGrid *results; // objectName "CoolGrid1", read-only
};

UploadWindowParts LayOutUploadWindow(QDialog *window);
