/*
 * Restores a MeterState to its defaults and reserves its history.
 */
#include "visual/analysis/MeterState.h"

namespace zivu
{
void MeterState::resetValues()
{
    *this = MeterState {};
    history.reserve(historyReserve);
}
} // namespace zivu
