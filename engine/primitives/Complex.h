#pragma once

// A plain complex pair for frequency responses. Division is written out by
// Smith's method so its NaN and infinity behaviour is ours, not the library's:
// a zero or non-finite divisor gives NaN in both parts.

#include <cmath>
#include <limits>

namespace lustre::dsp
{
struct Complex
{
    double re = 0.0;
    double im = 0.0;

    constexpr Complex() noexcept = default;
    constexpr Complex (double real, double imaginary = 0.0) noexcept : re (real), im (imaginary) {}

    static Complex notANumber() noexcept
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return { nan, nan };
    }

    double magnitudeSquared() const noexcept { return re * re + im * im; }
    double magnitude() const noexcept { return std::hypot (re, im); }

    Complex& operator+= (Complex b) noexcept
    {
        re += b.re;
        im += b.im;
        return *this;
    }
    Complex& operator-= (Complex b) noexcept
    {
        re -= b.re;
        im -= b.im;
        return *this;
    }
    Complex& operator*= (Complex b) noexcept
    {
        const double r = re * b.re - im * b.im;
        im = re * b.im + im * b.re;
        re = r;
        return *this;
    }
    Complex& operator*= (double s) noexcept
    {
        re *= s;
        im *= s;
        return *this;
    }
};

inline Complex operator+ (Complex a, Complex b) noexcept { return { a.re + b.re, a.im + b.im }; }
inline Complex operator- (Complex a, Complex b) noexcept { return { a.re - b.re, a.im - b.im }; }
inline Complex operator- (Complex a) noexcept { return { -a.re, -a.im }; }
inline Complex operator* (Complex a, Complex b) noexcept
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}
inline Complex operator* (Complex a, double s) noexcept { return { a.re * s, a.im * s }; }
inline Complex operator* (double s, Complex a) noexcept { return { s * a.re, s * a.im }; }
inline bool operator== (Complex a, Complex b) noexcept { return a.re == b.re && a.im == b.im; }
inline bool operator!= (Complex a, Complex b) noexcept { return ! (a == b); }

// Smith's method: scale by the divisor's larger component so the intermediate
// products neither overflow nor underflow needlessly.
inline Complex divide (Complex a, Complex b) noexcept
{
    if (! std::isfinite (b.re) || ! std::isfinite (b.im) || (b.re == 0.0 && b.im == 0.0))
        return Complex::notANumber();

    if (std::fabs (b.re) >= std::fabs (b.im))
    {
        const double ratio = b.im / b.re;
        const double denominator = b.re + b.im * ratio;
        return { (a.re + a.im * ratio) / denominator, (a.im - a.re * ratio) / denominator };
    }
    const double ratio = b.re / b.im;
    const double denominator = b.re * ratio + b.im;
    return { (a.re * ratio + a.im) / denominator, (a.im * ratio - a.re) / denominator };
}

inline Complex operator/ (Complex a, Complex b) noexcept { return divide (a, b); }
inline Complex& operator/= (Complex& a, Complex b) noexcept { return a = divide (a, b); }
}   // namespace lustre::dsp
