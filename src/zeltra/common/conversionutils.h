// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Stateless arithmetic on doubles; the two temperature conversions are not exact inverses, since
// one uses a single-precision factor.
class ConversionUtils
{
public:
    static double multiply(double value, double factor);
    static double celsiusToFahrenheit(double celsius);
    static double fahrenheitToCelsius(double fahrenheit);
};
