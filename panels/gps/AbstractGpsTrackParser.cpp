/*
 * Defines the destructor that derived parsers need and the error setter.
 */
#include "panels/gps/AbstractGpsTrackParser.h"

AbstractGpsTrackParser::~AbstractGpsTrackParser() = default;

void AbstractGpsTrackParser::SetError(int code, const QString& text)
{
    errorString = text;
    errorCode = code;
}
