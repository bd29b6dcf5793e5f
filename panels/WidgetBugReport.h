// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"

class BugReportModule;

class WidgetBugReport : public PanelWidget {
    Q_OBJECT

public:
    WidgetBugReport(BugReportModule* module, QWidget* parent);
    void RetranslateUi() {}

};
