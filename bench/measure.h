#pragma once

#include <vector>

// Pins the process to the processor it may run on that has served the fewest interrupts so far,
// the last of equals (under taskset -c N, to N), so that the pairs measured one after the other
// never move between processors. Returns it, or -1.
int PinToOneProcessor();

// The value a fraction q of the way through the sorted values, 0.5 for the median.
double Quantile(std::vector<double> values, double q);
