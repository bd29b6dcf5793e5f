// Shows an error code at the level "ERROR": an application-modal box titled
// "Error" whose first row takes the extra text. Process-wide; GUI thread (a
// call from another thread is queued to it and returns 0).
#pragma once

#include "uikit/Handler.h"

class ErrorHandler : public Handler {
    Q_OBJECT

public:
    static ErrorHandler* GetInstance();

    // 1 when the user pressed OK, 0 when the box was dismissed otherwise or the
    // code has no row.
    int Handle(QString code, QString extra) override;
};
