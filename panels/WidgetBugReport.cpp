#include "panels/WidgetBugReport.h"

WidgetBugReport::WidgetBugReport(BugReportModule*, QWidget* parent)
    : PanelWidget(false, parent)
{
}
