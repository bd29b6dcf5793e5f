// Shows an error code at the level "INFO": a box titled "Info" that does not
// block and deletes itself when closed; the extra text is not used.
// Process-wide; GUI thread (a call from another thread is queued to it).
#pragma once

#include "uikit/Handler.h"

class InfoHandler : public Handler {
    Q_OBJECT

public:
    static InfoHandler* GetInstance();

    // 1 once the box is shown, 0 for a code without a row.
    int Handle(QString code, QString extra) override;
};
