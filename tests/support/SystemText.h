// The system's text for an error number as this test process gets it: in the
// language of its locale, which the application object has set from the
// environment, as a program started with the same environment gets it. A test
// compares with it, never with the English text, and so passes in any
// language.
#pragma once

#include <QString>

#include <cstring>

namespace TestSupport {

inline QString SystemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

}  // namespace TestSupport
