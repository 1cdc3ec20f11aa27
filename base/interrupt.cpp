/*
 * Defines the flag, initially clear; sig_atomic_t lets a handler store it whole.
 */
#include "base/interrupt.h"

namespace base {

volatile std::sig_atomic_t interruptRequested = 0;

}  // namespace base
