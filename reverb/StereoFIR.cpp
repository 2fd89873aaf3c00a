/*
 * Convolves input with early responses in one of two modes fixed at construction: sparse tap lists
 * (index, value) read back from a flat history, or full dense coefficient arrays. The sparse path
 * can also return the input delayed by a chosen distance. ProcessBlock gives what repeated Process
 * calls would, but it writes the whole block into history first and sums with the shared kernels.
 * Installing taps can start a linear crossfade, which keeps the previous lists and weights them
 * down while the new lists come up. History is appended to and is compacted to its last Length_
 * samples only when it fills.
 */
#include "reverb/StereoFIR.h"
#include "reverb/Kernels.h"

#include <algorithm>
#include <cmath>

namespace {
// Samples of history kept beyond the delay line's length, so that blocks append
// without moving anything most of the time.
constexpr int HistoryRoom = 16384;
} // namespace

// Cursor starts at Length_, so reads up to Length_ back from the first sample land on zeroed
// history. A length of zero or less leaves every buffer empty.
CStereoFIR::CStereoFIR(int length, bool sparse)
    : History(length > 0 ? static_cast<size_t>(length) + HistoryRoom : 0, 0.0),
      Cursor(length > 0 ? length : 0), LeftLine(length > 0 ? length : 0, 0.0),
      RightLine(length > 0 ? length : 0, 0.0), WritePosition(0), Length_(length > 0 ? length : 0),
      CrossfadeRemaining(0), CrossfadePosition(0.0), CrossfadeStep(0.0), Sparse(sparse), Gain(1.0) {
}

CStereoFIR::CStereoFIR(int length, const double* left, const double* right, bool sparse)
    : CStereoFIR(length, sparse) {
    // This is installed with no crossfade, so no previous lists exist and the history starts
    // silent.
    SetImpulseResponse(left, right, 0);
    std::fill(History.begin(), History.end(), 0.0);
    std::fill(LeftLine.begin(), LeftLine.end(), 0.0);
    std::fill(RightLine.begin(), RightLine.end(), 0.0);
}

CStereoFIR::~CStereoFIR() = default;

void CStereoFIR::SetImpulseResponse(const double* left, const double* right, int crossfade) {
    if (!Sparse) {
        DenseLeft.assign(left, left + Length_);
        DenseRight.assign(right, right + Length_);
        return;
    }
    BeginCrossfade(crossfade);
    // The first pass counts the nonzero coefficients so the reserve is exact. The second appends
    // them in rising index order. Zeros are dropped: a 601-value response with three nonzero
    // entries costs three multiplies per side.
    auto build = [this](const double* response, STaps& taps) {
        taps.Index.clear();
        taps.Value.clear();
        int count = 0;
        for (int k = 0; k < Length_; k++)
            if (response[k] != 0.0) count++;
        taps.Index.reserve(count);
        taps.Value.reserve(count);
        for (int k = 0; k < Length_; k++) {
            if (response[k] != 0.0) {
                taps.Index.push_back(k);
                taps.Value.push_back(response[k]);
            }
        }
    };
    build(left, Left);
    build(right, Right);
}

// Reserving all four lists lets later SetTaps calls and crossfade swaps of up to taps entries run
// without allocating. A negative count is ignored.
void CStereoFIR::ReserveTaps(int taps) {
    if (taps < 0) return;
    for (STaps* list : {&Left, &Right, &PreviousLeft, &PreviousRight}) {
        list->Index.reserve(static_cast<size_t>(taps));
        list->Value.reserve(static_cast<size_t>(taps));
    }
}

void CStereoFIR::BeginCrossfade(int crossfade) {
    // Otherwise the current lists are simply replaced: a running crossfade keeps
    // blending from its previous lists towards whatever is installed now.
    if (crossfade <= 0 || CrossfadeRemaining != 0) return;
    // Swapped, not moved: the lists keep their storage from one rebuild to the next,
    // so a steady stream of rebuilds allocates nothing.
    std::swap(PreviousLeft, Left);
    std::swap(PreviousRight, Right);
    // With crossfade 4 the step is 0.25, so the new lists are weighted 0, 0.25, 0.5 and 0.75 over
    // the next four samples, and fully after that.
    CrossfadeRemaining = crossfade;
    CrossfadePosition = 0.0;
    CrossfadeStep = 1.0 / crossfade;
}

void CStereoFIR::SetTaps(const std::vector<int>& leftIndex, const std::vector<double>& leftValue,
                         const std::vector<int>& rightIndex, const std::vector<double>& rightValue,
                         int crossfade) {
    BeginCrossfade(crossfade);
    // assign reuses each vector's capacity, including the storage that BeginCrossfade swapped in.
    Left.Index.assign(leftIndex.begin(), leftIndex.end());
    Left.Value.assign(leftValue.begin(), leftValue.end());
    Right.Index.assign(rightIndex.begin(), rightIndex.end());
    Right.Value.assign(rightValue.begin(), rightValue.end());
}

// Turns an offset into a distance back from the current slot, in [1, Length_]. With Length_ 601,
// offset 0 gives 601, offset 1 gives 600 and offset -1 gives 1.
int CStereoFIR::Back(int offset) const {
    if (Length_ <= 0) return 0;
    const int slot = (offset % Length_ + Length_) % Length_;
    return slot == 0 ? Length_ : Length_ - slot;
}

// Keeps the current taps but ends any crossfade and drops its previous lists.
void CStereoFIR::Clear() {
    std::fill(History.begin(), History.end(), 0.0);
    std::fill(LeftLine.begin(), LeftLine.end(), 0.0);
    std::fill(RightLine.begin(), RightLine.end(), 0.0);
    Cursor = Length_;
    WritePosition = 0;
    CrossfadeRemaining = 0;
    PreviousLeft.Clear();
    PreviousRight.Clear();
}

// History holds Length_ + HistoryRoom samples, so after compaction any n up to HistoryRoom fits.
// Appends holds callers to that limit.
void CStereoFIR::MakeRoom(int n) {
    if (Cursor + n <= static_cast<int>(History.size())) return;
    // Keep the last Length_ samples: all that any tap or delayed read can reach.
    std::copy(History.begin() + (Cursor - Length_), History.begin() + Cursor, History.begin());
    Cursor = Length_;
}

bool CStereoFIR::Appends(int n) const {
    return Length_ > 0 && Sparse && n >= 1 && n <= HistoryRoom;
}

// Hands out n fresh history slots for the caller to fill and moves the cursor past them.
double* CStereoFIR::Append(int n) {
    if (!Appends(n)) return nullptr;
    MakeRoom(n);
    double* next = History.data() + Cursor;
    Cursor += n;
    return next;
}

void CStereoFIR::Process(double x, double* outL, double* outR, double* delayed, int offset) {
    if (Length_ <= 0) {
        if (delayed) *delayed = 0.0;
        return;
    }
    // Dense mode here reads no history: the output is x times the sum of every coefficient.
    if (!Sparse) {
        double l = 0.0, r = 0.0;
        if (!DenseLeft.empty()) {
            for (int i = 0; i < Length_; i++) {
                l += x * DenseLeft[i];
                r += x * DenseRight[i];
            }
        }
        *outL += l;
        *outR += r;
        return;
    }
    MakeRoom(1);
    const double* now = History.data() + Cursor; // the slot of the current sample
    double l, r;
    // The delayed sample is read before x is stored, so offset 0 yields the input from Length_
    // samples ago, while tap index 0 reads x itself.
    if (delayed) {
        *delayed = now[-Back(offset)];
        History[Cursor] = x;
        l = 0.0;
        for (size_t t = 0; t < Left.Index.size(); t++)
            l += now[-Left.Index[t]] * Left.Value[t];
        r = 0.0;
        for (size_t t = 0; t < Right.Index.size(); t++)
            r += now[-Right.Index[t]] * Right.Value[t];
    } else {
        // The input is not stored, yet the position moves on: the slot keeps the sample
        // a ring of Length_ would still hold there.
        History[Cursor] = now[-Length_];
        double sumL = 0.0, sumR = 0.0;
        for (double h : Left.Value)
            sumL += h;
        for (double h : Right.Value)
            sumR += h;
        l = x * sumL;
        r = x * sumR;
    }
    // Previous taps are weighted 1 − e against the current sum's weight e. The position advances
    // after every sample but the last, matching TakeCrossfade.
    if (CrossfadeRemaining > 0) {
        const double e = CrossfadePosition;
        l = e * l;
        r = e * r;
        for (size_t t = 0; t < PreviousLeft.Index.size(); t++)
            l += (now[-PreviousLeft.Index[t]] * (1.0 - e)) * PreviousLeft.Value[t];
        for (size_t t = 0; t < PreviousRight.Index.size(); t++)
            r += (now[-PreviousRight.Index[t]] * (1.0 - e)) * PreviousRight.Value[t];
        if (--CrossfadeRemaining == 0) {
            PreviousLeft.Clear();
            PreviousRight.Clear();
        } else {
            CrossfadePosition += CrossfadeStep;
        }
    }
    Cursor++;
    *outL += l;
    *outR += r;
}

void CStereoFIR::ProcessBlock(const double* x, int n, double* outL, double* outR, double* delayed,
                              int offset) {
    if (n <= 0) return; // the cursor must never move back
    // The fallback zeroes each output first because Process adds into it.
    if (Length_ <= 0 || !Sparse || !delayed || n > HistoryRoom) {
        for (int i = 0; i < n; i++) {
            outL[i] = outR[i] = 0.0;
            Process(x[i], &outL[i], &outR[i], delayed ? &delayed[i] : nullptr, offset);
        }
        return;
    }
    MakeRoom(n);
    double* now = History.data() + Cursor;
    for (int i = 0; i < n; i++)
        now[i] = x[i];
    // The whole block is written before these reads. Where the distance back is shorter than the
    // block, sample i reads x[i − distance], just as per-sample calls would.
    const double* from = now - Back(offset);
    for (int i = 0; i < n; i++)
        delayed[i] = from[i];
    // A crossfade runs over the block too, in stretches that fit a weight table on the
    // stack: each sample weighs its current sum, then adds the previous taps in order.
    int done = 0;
    // Each stretch is the least of 256, the crossfade's remainder and the block's rest. Whatever
    // follows the crossfade is convolved with the current taps alone.
    while (CrossfadeRemaining > 0 && done < n) {
        constexpr int Stretch = 256;
        const int m = std::min({n - done, CrossfadeRemaining, Stretch});
        double weight[Stretch], fading[Stretch];
        TakeCrossfade(m, weight, fading);
        auto fade = [&](const STaps& current, const STaps& previous, double* out) {
            KestrelKernels().Fade(current.Index.data(), current.Value.data(), current.Index.size(),
                                  previous.Index.data(), previous.Value.data(),
                                  previous.Index.size(), now + done, m, weight, fading, out + done);
        };
        fade(Left, PreviousLeft, outL);
        fade(Right, PreviousRight, outR);
        EndCrossfade();
        done += m;
    }
    Convolve(Left.Index, Left.Value, now + done, n - done, outL + done);
    Convolve(Right.Index, Right.Value, now + done, n - done, outR + done);
    Cursor += n;
}

void CStereoFIR::TakeCrossfade(int n, double* weight, double* fading) {
    const int m = std::min(n, CrossfadeRemaining);
    if (m <= 0) return;
    // The position moves on after every sample but the crossfade's last: a chain of
    // additions without a branch in it.
    double position = CrossfadePosition;
    for (int i = 0; i < m - 1; i++) {
        weight[i] = position;
        fading[i] = 1.0 - position;
        position += CrossfadeStep;
    }
    weight[m - 1] = position;
    fading[m - 1] = 1.0 - position;
    CrossfadeRemaining -= m;
    if (CrossfadeRemaining > 0) position += CrossfadeStep;
    CrossfadePosition = position;
}

void CStereoFIR::EndCrossfade() {
    if (CrossfadeRemaining != 0) return;
    PreviousLeft.Clear();
    PreviousRight.Clear();
}

void CStereoFIR::Convolve(const std::vector<int>& index, const std::vector<double>& value,
                          const double* now, int n, double* out) {
    KestrelKernels().Convolve(index.data(), value.data(), index.size(), now, n, out);
}

void CStereoFIR::Process(double xL, double xR, double* outL, double* outR, double* delayed,
                         int offset) {
    if (Length_ <= 0) {
        if (delayed) *delayed = 0.0;
        return;
    }
    const bool dense = !DenseLeft.empty();
    double l = 0.0, r = 0.0;
    if (delayed) {
        *delayed = LeftLine[(WritePosition + Length_ - Back(offset)) % Length_];
        LeftLine[WritePosition] = xL;
        RightLine[WritePosition] = xR;
        if (dense) {
            for (int i = 0; i < Length_; i++) {
                int j = WritePosition - i;
                if (j < 0) j += Length_;
                l += LeftLine[j] * DenseLeft[i];
                r += RightLine[j] * DenseRight[i];
            }
        }
        WritePosition = WritePosition + 1 == Length_ ? 0 : WritePosition + 1;
    } else if (dense) {
        for (int i = 0; i < Length_; i++) {
            l += xL * DenseLeft[i];
            r += xR * DenseRight[i];
        }
    }
    *outL += l * Gain;
    *outR += r * Gain;
}

// Sums the left and right coefficients at index k. Each search stops at the first index past k, so
// it relies on rising order.
double CStereoFIR::ImpulseResponse(int k) const {
    auto find = [k](const STaps& taps) {
        for (size_t t = 0; t < taps.Index.size() && taps.Index[t] <= k; t++)
            if (taps.Index[t] == k) return taps.Value[t];
        return 0.0;
    };
    return find(Left) + find(Right);
}

// Gain becomes one over the magnitude of the sum of every step-th dense coefficient. With step 2
// and coefficients 0.5, 0.3, 0.25, the sum is 0.75 and the gain is about 1.33. No dense response,
// a step below 1 or a zero sum leaves the gain at 1.
void CStereoFIR::Ping(int step) {
    if (Length_ <= 0 || DenseLeft.empty() || step < 1) {
        Gain = 1.0;
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < Length_; i += step)
        sum += DenseLeft[i];
    Gain = sum != 0.0 ? 1.0 / std::fabs(sum) : 1.0;
}
