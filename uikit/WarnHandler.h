// Shows an error code at the level "WARN": an application-modal box titled
// "Warning" whose first row takes the extra text. Process-wide; GUI thread (a
// call from another thread is queued to it and returns 0).
#pragma once

#include "uikit/Handler.h"

class WarnHandler : public Handler {
    Q_OBJECT

public:
    static WarnHandler* GetInstance();

    // 1 when the user pressed OK, 0 when the box was dismissed otherwise or the
    // code has no row.
    int Handle(QString code, QString extra) override;
};
