// The kernels' bodies, included once per instruction set inside a namespace of its own
// (KernelsSse2.cpp, KernelsAvx2.cpp), after defining KESTREL_LANES: the doubles one
// register holds there (2 or 4). Nothing here may use a library function, and every
// function is internal to its file: an inline function compiled for AVX2 could
// otherwise be the one the linker keeps for the SSE2 build too.
//
// V is one register of doubles. Its operations are lane by lane, each the same IEEE
// operation as on one double, so each lane's result is the plain code's.

constexpr int Lanes = KESTREL_LANES;
typedef double V __attribute__((vector_size(8 * Lanes)));

// Every function here is internal to its file, so how a V passes between them is no
// interface: the warning that SSE2 would pass a wider one otherwise than AVX does not
// apply.
#pragma GCC diagnostic ignored "-Wpsabi"

static inline V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

static inline void Store(double* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

static inline V Zero() {
    V v;
    for (int k = 0; k < Lanes; k++)
        v[k] = 0.0;
    return v;
}

// The sum of one sample over the taps, as the plain code computes it.
static inline double TapSum(const int* index, const double* value, size_t count,
                            const double* now) {
    double v = 0.0;
    for (size_t t = 0; t < count; t++)
        v += now[-index[t]] * value[t];
    return v;
}

// Four registers of samples at a time, each summed over every tap in ascending order:
// four sums in flight hide the latency of each addition.
static inline void ConvolveBody(const int* index, const double* value, size_t count,
                                const double* now, int n, double* out) {
    int i = 0;
    for (; i + 4 * Lanes <= n; i += 4 * Lanes) {
        V a = Zero(), b = a, c = a, d = a;
        for (size_t t = 0; t < count; t++) {
            const double* from = now + i - index[t];
            const double h = value[t];
            a += Load(from) * h;
            b += Load(from + Lanes) * h;
            c += Load(from + 2 * Lanes) * h;
            d += Load(from + 3 * Lanes) * h;
        }
        Store(out + i, a);
        Store(out + i + Lanes, b);
        Store(out + i + 2 * Lanes, c);
        Store(out + i + 3 * Lanes, d);
    }
    for (; i < n; i++)
        out[i] = TapSum(index, value, count, now + i);
}

// The crossfade, the same way: the current taps' sum weighed, then the previous taps.
static inline void FadeBody(const int* index, const double* value, size_t count,
                            const int* previousIndex, const double* previousValue,
                            size_t previousCount, const double* now, int n, const double* weight,
                            const double* fading, double* out) {
    int i = 0;
    for (; i + 4 * Lanes <= n; i += 4 * Lanes) {
        V a[4] = {Zero(), Zero(), Zero(), Zero()};
        for (size_t t = 0; t < count; t++) {
            const double* from = now + i - index[t];
            for (int r = 0; r < 4; r++)
                a[r] += Load(from + r * Lanes) * value[t];
        }
        V f[4];
        for (int r = 0; r < 4; r++) {
            a[r] = Load(weight + i + r * Lanes) * a[r];
            f[r] = Load(fading + i + r * Lanes);
        }
        for (size_t t = 0; t < previousCount; t++) {
            const double* from = now + i - previousIndex[t];
            for (int r = 0; r < 4; r++)
                a[r] += (Load(from + r * Lanes) * f[r]) * previousValue[t];
        }
        for (int r = 0; r < 4; r++)
            Store(out + i + r * Lanes, a[r]);
    }
    for (; i < n; i++) {
        double v = weight[i] * TapSum(index, value, count, now + i);
        for (size_t t = 0; t < previousCount; t++)
            v += (now[i - previousIndex[t]] * fading[i]) * previousValue[t];
        out[i] = v;
    }
}

// Moves current towards target by 0.0004 × (distance + 0.1), never past it.
static inline void Glide(double& current, double target) {
    if (current == target) return;
    const double step = 0.0004 * ((target > current ? target - current : current - target) + 0.1);
    if (current < target) {
        current += step;
        if (current > target) current = target;
    } else {
        current -= step;
        if (current < target) current = target;
    }
}

// The four lines side by side (Parts registers of them), one sample at a time: the
// recursion runs through time.
static inline void NetworkBody(SKestrelNetworkBlock* k, const double* inL, const double* inR,
                               double* outL, double* outR, int n) {
    constexpr int Parts = 4 / Lanes;
    double gain = k->Gain, feedback = k->Feedback;
    const double gainTarget = k->GainTarget, feedbackTarget = k->FeedbackTarget;
    V x1[Parts], x2[Parts], y1[Parts], y2[Parts];
    for (int p = 0; p < Parts; p++) {
        x1[p] = Load(k->X1 + p * Lanes);
        x2[p] = Load(k->X2 + p * Lanes);
        y1[p] = Load(k->Y1 + p * Lanes);
        y2[p] = Load(k->Y2 + p * Lanes);
    }
    const double c0 = k->B0, c1 = k->B1, c2 = k->B2, d1 = k->A1, d2 = k->A2;
    double* line[4];
    int position[4], length[4];
    for (int j = 0; j < 4; j++) {
        line[j] = k->Line[j];
        position[j] = k->Position[j];
        length[j] = k->Length[j];
    }
    for (int i = 0; i < n; i++) {
        Glide(gain, gainTarget);
        const double s = gain * 0.5;
        Glide(feedback, feedbackTarget);
        const double g = feedback;
        V y[Parts];
        for (int p = 0; p < Parts; p++) {
            V v;
            for (int k = 0; k < Lanes; k++)
                v[k] = line[p * Lanes + k][position[p * Lanes + k]];
            y[p] = ((c0 * v + c1 * x1[p]) + c2 * x2[p]) - d1 * y1[p] - d2 * y2[p];
            x2[p] = x1[p];
            x1[p] = v;
            y2[p] = y1[p];
            y1[p] = y[p];
        }
        // Line j is lane j % Lanes of register j / Lanes.
        const double o0 = y[0][0], o1 = y[0][1], o2 = y[2 / Lanes][2 % Lanes],
                     o3 = y[3 / Lanes][3 % Lanes];
        outL[i] = (o0 + o2) * s;
        outR[i] = (o1 + o3) * s;
        const double c = (o0 + o1 + o2 + o3) * (-0.5 * g);
        V in; // left and right, as lines 0 and 2, and 1 and 3, take them
        for (int k = 0; k < Lanes; k++)
            in[k] = k % 2 ? inR[i] : inL[i];
        for (int p = 0; p < Parts; p++) {
            const V m = (g * y[p] + in) + c;
            for (int k = 0; k < Lanes; k++) {
                const int j = p * Lanes + k;
                line[j][position[j]] = m[k];
                if (++position[j] == length[j]) position[j] = 0;
            }
        }
    }
    k->Gain = gain;
    k->Feedback = feedback;
    for (int p = 0; p < Parts; p++) {
        Store(k->X1 + p * Lanes, x1[p]);
        Store(k->X2 + p * Lanes, x2[p]);
        Store(k->Y1 + p * Lanes, y1[p]);
        Store(k->Y2 + p * Lanes, y2[p]);
    }
    for (int j = 0; j < 4; j++)
        k->Position[j] = position[j];
}

static inline SKestrelKernels Table(const char* name) {
    return {name, ConvolveBody, FadeBody, NetworkBody};
}
