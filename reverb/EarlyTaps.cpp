#include "reverb/EarlyTaps.h"
#include "reverb/ImageSource.h"
#include "reverb/ImageSourcePool.h"

#include <algorithm>
#include <cmath>

void CEarlyTaps::SetWindows(int n, double dt) {
    Step = dt > 0 ? dt : 1.0;
    TapsPerMetre = 1.0 / (SpeedOfSound * Step);
    Edges.resize(n > 0 ? static_cast<size_t>(n) + 1 : 1);
    TapCount.assign(Edges.size(), 0);
    double t = 0.0;
    Edges[0] = (t * SpeedOfSound) * (t * SpeedOfSound);
    for (int k = 0; k < n; k++) {
        t = t + dt;
        Edges[k + 1] = (t * SpeedOfSound) * (t * SpeedOfSound);
    }
}

void CEarlyTaps::Reserve(int nodes) {
    if (nodes <= 0) return;
    const size_t n = static_cast<size_t>(nodes);
    if (NodeTap.size() < n) {
        NodeTap.resize(n);
        Latest.resize(n);
        Distance2.resize(n);
    }
    if (Sums.size() < n) { // a path is shorter than its tree
        Sums.resize(n);
        OpenNodes.resize(n);
        Ancestors.resize(n);
    }
    Arrivals.reserve(n);
    if (WalkOrder.size() < n) { // sized once: Gather fills them by index
        WalkOrder.resize(n);
        HeardTaps.resize(n);
    }
}

void CEarlyTaps::Collect(const CImageSource* tree, const SPos* listener, std::vector<int>& taps,
                         std::vector<double>& values) {
    taps.clear();
    values.clear();
    if (!tree) return;
    if (!Copy) Copy = std::make_unique<CImageSourcePool>();
    Copy->Copy(tree);
    Collect(*Copy, listener, taps, values);
}

void CEarlyTaps::Collect(const CImageSourcePool& tree, const SPos* listener, std::vector<int>& taps,
                         std::vector<double>& values) {
    Gather(tree, listener, Arrivals);
    Sum(tree, Arrivals, taps, values);
}

void CEarlyTaps::Gather(const CImageSourcePool& tree, const SPos* listener,
                        std::vector<SArrival>& arrivals) {
    const int count = tree.Size(), n = Taps();
    if (count <= 0 || n <= 0) return arrivals.clear();
    Reserve(count);
    const double* xs = tree.X();
    const double* ys = tree.Y();
    const int* parent = tree.Parent();
    // The distances and each one's guess of its window first, in a loop without
    // branches that the compiler vectorises.
    double* d2 = Distance2.data();
    int* guesses = NodeTap.data();
    for (int i = 0; i < count; i++) {
        const double d = (listener->x - xs[i]) * (listener->x - xs[i]) +
                         (listener->y - ys[i]) * (listener->y - ys[i]);
        d2[i] = d;
        // Far beyond the last window (or NaN), any guess: TapOf returns the horizon.
        const double guess = std::sqrt(d) * TapsPerMetre;
        guesses[i] = static_cast<int>(guess < n ? guess : n);
    }
    // A node counts when it is heard before the horizon and after every ancestor (the
    // walk's first-arrival rule); past the horizon, its subtree is too. Each node's
    // window is settled here too, where it overlaps the chain through the parents.
    SArrival* walk = WalkOrder.data();
    int* heardTaps = HeardTaps.data();
    int* latest = Latest.data();
    int arrived = 0, taps = 0;
    for (int i = 0; i < count; i++) {
        const int before = i == 0 ? -1 : latest[parent[i]];
        const int k = TapOf(d2[i], guesses[i]);
        latest[i] = k > before ? k : before;
        if (k < n && k > before) {
            walk[arrived++] = {k, i};
            if (TapCount[k]++ == 0) heardTaps[taps++] = k;
        }
    }
    // By tap, in walk order within a tap: the few taps heard are sorted, then each
    // arrival placed after those of earlier taps and earlier in the walk.
    for (int i = 1; i < taps; i++) {
        const int tap = heardTaps[i];
        int j = i;
        for (; j > 0 && heardTaps[j - 1] > tap; j--)
            heardTaps[j] = heardTaps[j - 1];
        heardTaps[j] = tap;
    }
    int start = 0;
    for (int i = 0; i < taps; i++) {
        const int heard = TapCount[heardTaps[i]];
        TapCount[heardTaps[i]] = start;
        start += heard;
    }
    // Resized, not cleared first: the list holds as many as last time, give or take.
    arrivals.resize(static_cast<size_t>(arrived));
    for (int i = 0; i < arrived; i++)
        arrivals[static_cast<size_t>(TapCount[walk[i].Tap]++)] = walk[i];
    for (int i = 0; i < taps; i++)
        TapCount[heardTaps[i]] = 0;
}

void CEarlyTaps::Sum(const CImageSourcePool& tree, const std::vector<SArrival>& arrivals,
                     std::vector<int>& taps, std::vector<double>& values) {
    taps.clear();
    values.clear();
    Reserve(tree.Size()); // Nested's paths
    const double* amplitude = tree.Amplitude();
    for (size_t first = 0; first < arrivals.size();) {
        size_t last = first;
        while (last < arrivals.size() && arrivals[last].Tap == arrivals[first].Tap)
            last++;
        // One or two images in a window: every level of the walk adds 0.0 or the other
        // image, so the sum is exact in any nesting. Three or more need the walk's.
        double value;
        if (last - first == 1)
            value = amplitude[arrivals[first].Node];
        else if (last - first == 2)
            value = amplitude[arrivals[first].Node] + amplitude[arrivals[first + 1].Node];
        else
            value = Nested(tree, &arrivals[first], &arrivals[last]);
        if (value != 0.0) {
            taps.push_back(arrivals[first].Tap);
            values.push_back(value);
        }
        first = last;
    }
}

double CEarlyTaps::Nested(const CImageSourcePool& tree, const SArrival* first,
                          const SArrival* last) {
    // As the walk sums: each node's children in slot order, a node's sum closed and added
    // to its parent's when the walk would return from it. The open nodes are a path from
    // the root (OpenNodes[k] at depth k, for k up to top); each arrival, in walk order,
    // closes those off its own path and opens the rest of it.
    const int* parent = tree.Parent();
    const int* depth = tree.Depth();
    const double* amplitude = tree.Amplitude();
    int* open = OpenNodes.data();
    int* opening = Ancestors.data();
    // The open path's sums, but for the deepest: that one (at depth top) is `sum`, so that
    // the additions of one arrival after another do not wait on a store each.
    double* sums = Sums.data();
    double sum = 0.0;
    int top = -1;
    for (const SArrival* a = first; a != last; a++) {
        const int d = depth[a->Node];
        if (d == 0) return amplitude[a->Node]; // the root alone
        // Up from the parent to the deepest ancestor still open (none before the first).
        int k = d - 1;
        int p = parent[a->Node];
        while (k >= 0 && (k > top || open[k] != p)) {
            opening[k--] = p;
            p = parent[p];
        }
        for (; top > k; top--)
            sum = sums[top - 1] + sum;
        for (; top < d - 1; top++) {
            if (top >= 0) sums[top] = sum;
            open[top + 1] = opening[top + 1];
            sum = 0.0;
        }
        sum += amplitude[a->Node];
    }
    for (; top > 0; top--)
        sum = sums[top - 1] + sum;
    return sum;
}
