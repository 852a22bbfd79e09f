#pragma once

// Recursive filter sections on either sample type. Coefficients are plain
// doubles shared by both lanes of an S_Sample; states are of the sample type.
// Feedback coefficients are stored as the recursion ADDS them:
//     y = b0*x + b1*x1 + b2*x2 + a1*y1 + a2*y2
// (a1 = -A1/A0, a2 = -A2/A0 of the usual denominator A0 + A1*z^-1 + A2*z^-2).
//
// Copying a section copies its coefficients only; the copy starts silent. To
// take over a newly designed response while running, use setCoefficients, which
// leaves the state alone. Moving keeps everything (containers may move sections
// when they grow).

#include "engine/filters/AnalogSection.h"
#include "engine/primitives/Complex.h"
#include "engine/primitives/InstructionSets.h"
#include "engine/primitives/SampleTypes.h"

#include <algorithm>
#include <vector>

namespace lustre::dsp
{
// Response of b0 + b1*z + b2*z^2 over 1 - a1*z - a2*z^2 at one point z = e^(-jw).
// An exact identity answers 1 everywhere; where the denominator nearly vanishes
// the ratio of the derivatives is taken instead of dividing by almost nothing.
inline Complex secondOrderResponseAt (double b0, double b1, double b2, double a1, double a2, Complex z) noexcept
{
    if (b0 == 1.0 && b1 == 0.0 && b2 == 0.0 && a1 == 0.0 && a2 == 0.0)
        return Complex (1.0, 0.0);
    const Complex z2 = z * z;
    const Complex numerator = Complex (b0) + b1 * z + b2 * z2;
    const Complex denominator = Complex (1.0) - a1 * z - a2 * z2;
    if (denominator.magnitude() > 1e-9)
        return divide (numerator, denominator);
    return divide (Complex (b1) + 2.0 * b2 * z, Complex (-a1) - 2.0 * a2 * z);
}

inline Complex firstOrderResponseAt (double b0, double b1, double a1, Complex z) noexcept
{
    return divide (Complex (b0) + b1 * z, Complex (1.0) - a1 * z);
}

// Fills `out` (resized to the number of points) with section.responseAt(z).
template <typename Section>
void responseOnPoints (const Section& section, const std::vector<Complex>& points, std::vector<Complex>& out)
{
    out.resize (points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        out[i] = section.responseAt (points[i]);
}

template <typename T>
struct Biquad
{
    T x1 {}, x2 {};
    T y1 {}, y2 {};
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a0 = 1.0;   // always 1, never read by the run forms
    double a1 = 0.0, a2 = 0.0;

    Biquad() noexcept = default;
    Biquad (double b0_, double b1_, double b2_, double a1_, double a2_) noexcept
        : b0 (b0_), b1 (b1_), b2 (b2_), a1 (a1_), a2 (a2_)
    {
    }

    Biquad (const Biquad& other) noexcept { setCoefficients (other); }
    Biquad& operator= (const Biquad& other) noexcept
    {
        setCoefficients (other);
        reset();
        return *this;
    }
    Biquad (Biquad&&) noexcept = default;
    Biquad& operator= (Biquad&&) noexcept = default;

    // Takes the six coefficients of `design`; the running state stays.
    template <typename U>
    void setCoefficients (const Biquad<U>& design) noexcept
    {
        b0 = design.b0;
        b1 = design.b1;
        b2 = design.b2;
        a0 = design.a0;
        a1 = design.a1;
        a2 = design.a2;
    }

    void reset() noexcept { x1 = x2 = y1 = y2 = T(); }

    bool isIdentity() const noexcept { return b0 == 1.0 && b1 == 0.0 && b2 == 0.0 && a1 == 0.0 && a2 == 0.0; }

    T tick (T x) noexcept
    {
        const T y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // Runs the section over `count` samples; source may equal destination.
    void process (const T* source, T* destination, int count) noexcept { run<true> (source, destination, count); }

    void process (SampleBlock<T>& block) noexcept { process (block.samples, block.samples, block.usableCount()); }

    // The recursion of process, keeping only the state (level detectors).
    void advance (const T* block, int count) noexcept { run<false> (block, nullptr, count); }

    Complex responseAt (Complex z) const noexcept { return secondOrderResponseAt (b0, b1, b2, a1, a2, z); }

    // One response per point; `out` is resized to the number of points.
    void response (const std::vector<Complex>& points, std::vector<Complex>& out) const
    {
        responseOnPoints (*this, points, out);
    }
    void response (const ResponseGrid& grid, std::vector<Complex>& out) const
    {
        responseOnPoints (*this, grid.points, out);
    }

private:
    // Direct form I with the state held in locals for the whole block.
    template <bool writeOutput>
    void run (const T* source, T* destination, int count) noexcept
    {
        T sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;
        for (int i = 0; i < count; ++i)
        {
            const T x = source[i];
            const T y = b0 * x + b1 * sx1 + b2 * sx2 + a1 * sy1 + a2 * sy2;
            sx2 = sx1;
            sx1 = x;
            sy2 = sy1;
            sy1 = y;
            if constexpr (writeOutput)
                destination[i] = y;
        }
        x1 = sx1;
        x2 = sx2;
        y1 = sy1;
        y2 = sy2;
    }
};

template <typename T>
struct FirstOrderFilter
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    T x1 {}, y1 {};

    FirstOrderFilter() noexcept = default;
    FirstOrderFilter (double b0_, double b1_, double a1_) noexcept : b0 (b0_), b1 (b1_), a1 (a1_) {}

    FirstOrderFilter (const FirstOrderFilter& other) noexcept { setCoefficients (other); }
    FirstOrderFilter& operator= (const FirstOrderFilter& other) noexcept
    {
        setCoefficients (other);
        reset();
        return *this;
    }
    FirstOrderFilter (FirstOrderFilter&&) noexcept = default;
    FirstOrderFilter& operator= (FirstOrderFilter&&) noexcept = default;

    template <typename U>
    void setCoefficients (const FirstOrderFilter<U>& design) noexcept
    {
        b0 = design.b0;
        b1 = design.b1;
        a1 = design.a1;
    }

    void reset() noexcept { x1 = y1 = T(); }

    bool isIdentity() const noexcept { return b0 == 1.0 && b1 == 0.0 && a1 == 0.0; }

    T tick (T x) noexcept
    {
        const T y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void process (const T* source, T* destination, int count) noexcept { run<true> (source, destination, count); }

    void process (SampleBlock<T>& block) noexcept { process (block.samples, block.samples, block.usableCount()); }

    void advance (const T* block, int count) noexcept { run<false> (block, nullptr, count); }

    Complex responseAt (Complex z) const noexcept { return firstOrderResponseAt (b0, b1, a1, z); }

    void response (const std::vector<Complex>& points, std::vector<Complex>& out) const
    {
        responseOnPoints (*this, points, out);
    }
    void response (const ResponseGrid& grid, std::vector<Complex>& out) const
    {
        responseOnPoints (*this, grid.points, out);
    }

private:
    template <bool writeOutput>
    void run (const T* source, T* destination, int count) noexcept
    {
        T sx1 = x1, sy1 = y1;
        for (int i = 0; i < count; ++i)
        {
            const T x = source[i];
            const T y = b0 * x + b1 * sx1 + a1 * sy1;
            sx1 = x;
            sy1 = y;
            if constexpr (writeOutput)
                destination[i] = y;
        }
        x1 = sx1;
        y1 = sy1;
    }
};

// A section's coefficients and state copied into locals for the length of a
// block. Chains of sections (and other recursions) then run sample by sample in
// one loop, so that their recursions overlap instead of each waiting for the
// previous pass over the block, with nothing going through memory; save()
// writes the state back. tick() is the sections' own recursion, term for term.
template <typename T>
struct BiquadRegisters
{
    T b0, b1, b2, a1, a2;
    T x1, x2, y1, y2;

    explicit BiquadRegisters (const Biquad<T>& s) noexcept
        : b0 (s.b0), b1 (s.b1), b2 (s.b2), a1 (s.a1), a2 (s.a2), x1 (s.x1), x2 (s.x2), y1 (s.y1), y2 (s.y2)
    {
    }

    // Always inlined: the fused loops keep these states in registers only when it is.
    LUSTRE_ALWAYS_INLINE T tick (T x) noexcept
    {
        const T y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // tick() for a section whose inputs one and two samples back are held
    // elsewhere (the output history of the section before it, say); its own
    // x1 and x2 are left as they were. The same terms as tick() in the same
    // order, written out twice on purpose: tick() built on this one compiled to
    // slower loops (Live with Silky about 3-6 % slower, same bits).
    LUSTRE_ALWAYS_INLINE T tickAfter (T x, T inputBack1, T inputBack2) noexcept
    {
        const T y = b0 * x + b1 * inputBack1 + b2 * inputBack2 + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    void save (Biquad<T>& s) const noexcept
    {
        s.x1 = x1;
        s.x2 = x2;
        s.y1 = y1;
        s.y2 = y2;
    }
};

// Calls step (i) for i = 0 .. n - 1, two samples a pass. A loop over sections
// held in registers (BiquadRegisters) rotates each state by one sample per
// step: one step a pass, the compiler must move every state value back to
// where the pass began (through the stack when registers run short, which
// puts the reload on the recursion's chain). Two steps a pass, the newest and
// older values swap roles and are back in place after the pair. The steps
// still run in order, so the results are the same.
template <typename Step>
LUSTRE_ALWAYS_INLINE inline void forEachInPairs (int n, Step&& step) noexcept
{
    int i = 0;
    for (; i + 1 < n; i += 2)
    {
        step (i);
        step (i + 1);
    }
    if (i < n)
        step (i);
}

template <typename T>
struct FirstOrderRegisters
{
    T b0, b1, a1;
    T x1, y1;

    explicit FirstOrderRegisters (const FirstOrderFilter<T>& s) noexcept
        : b0 (s.b0), b1 (s.b1), a1 (s.a1), x1 (s.x1), y1 (s.y1)
    {
    }

    LUSTRE_ALWAYS_INLINE T tick (T x) noexcept
    {
        const T y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void save (FirstOrderFilter<T>& s) const noexcept
    {
        s.x1 = x1;
        s.y1 = y1;
    }
};

// The band set's third-order high-pass: one pole in a first-order section, then
// a second-order section.
template <typename T>
struct HighPassFilter
{
    FirstOrderFilter<T> firstOrder;
    Biquad<T> secondOrder;

    void reset() noexcept
    {
        firstOrder.reset();
        secondOrder.reset();
    }

    void process (const T* source, T* destination, int count) noexcept
    {
        firstOrder.process (source, destination, count);
        secondOrder.process (destination, destination, count);
    }

    Complex responseAt (Complex z) const noexcept { return firstOrder.responseAt (z) * secondOrder.responseAt (z); }

    void response (const std::vector<Complex>& points, std::vector<Complex>& out) const
    {
        responseOnPoints (*this, points, out);
    }
    void response (const ResponseGrid& grid, std::vector<Complex>& out) const
    {
        responseOnPoints (*this, grid.points, out);
    }
};

// Declared here for BiquadCascade; defined with the other designers.
Biquad<double> bilinearTransform (const AnalogSection& prototype, double f) noexcept;
std::vector<AnalogSection> chebyshevPrototype (int sectionCount, double rippleDecibels);

template <typename T>
struct BiquadCascade
{
    int count = 0;
    std::vector<Biquad<T>> sections;

    BiquadCascade() = default;
    explicit BiquadCascade (int sectionCount)
        : count (std::max (sectionCount, 0)), sections (static_cast<std::size_t> (std::max (sectionCount, 0)))
    {
    }

    // Section 0 runs source -> destination, every later one in place on the
    // destination.
    void process (const T* source, T* destination, int n) noexcept
    {
        if (count <= 0)
        {
            if (source != destination)
                std::copy (source, source + std::max (n, 0), destination);
            return;
        }
        sections[0].process (source, destination, n);
        for (int i = 1; i < count; ++i)
            sections[static_cast<std::size_t> (i)].process (destination, destination, n);
    }

    void process (SampleBlock<T>& block) noexcept { process (block.samples, block.samples, block.usableCount()); }

    void reset() noexcept
    {
        for (auto& section : sections)
            section.reset();
    }

    // Four sections; new ones are the identity, kept ones keep their
    // coefficients, and every section from the old count on starts silent.
    void setFourSections()
    {
        if (count == 4)
            return;
        sections.resize (4);
        for (std::size_t i = static_cast<std::size_t> (std::max (count, 0)); i < sections.size(); ++i)
            sections[i].reset();
        count = 4;
    }

    // Chebyshev type I low-pass of order 2*count at normalised cutoff f with
    // the given passband ripple; states are left as they are.
    void designChebyshevLowPass (double f, double rippleDecibels)
    {
        const std::vector<AnalogSection> prototype = chebyshevPrototype (count, rippleDecibels);
        for (std::size_t i = 0; i < prototype.size() && i < sections.size(); ++i)
            sections[i].setCoefficients (bilinearTransform (prototype[i], f));
    }
};
}   // namespace lustre::dsp
