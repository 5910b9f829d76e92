// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/conversionutils.h"

double ConversionUtils::multiply(double value, double factor)
{
    return value * factor;
}

double ConversionUtils::celsiusToFahrenheit(double celsius)
{
    // The factor is the single-precision 1.8, as the device firmware uses it.
    return celsius * double(1.8f) + 32;
}

double ConversionUtils::fahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32) * 5 / 9;
}
