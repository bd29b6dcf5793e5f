/*
 * The first call builds the station that later calls share.
 */
#include "app/SignalStation.h"

SignalStation* SignalStation::GetInstance()
{
    static SignalStation instance;
    return &instance;
}
