// The kernels' bodies, included once per instruction set inside a namespace of its own
// (KernelsSse2.cpp, KernelsAvx2.cpp): each file compiles them for its own processor.
// Nothing here may use a library function or template: an static inline function compiled
// for AVX2 could otherwise be the one the linker keeps for the SSE2 build too.
//
// V is four doubles: one register with AVX2, two with SSE2. Its operations are lane by
// lane, each the same IEEE operation as on one double, so each lane's result is the
// plain code's.

typedef double V __attribute__((vector_size(32)));

// Every function here is internal to its file, so how a V passes between them is no
// interface: the warning that SSE2 passes it otherwise than AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

static inline V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

static inline void Store(double* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// Eight samples at a time, each summed in registers over every tap, in ascending order.
static inline void ConvolveBody(const int* index, const double* value, size_t count,
                                const double* now, int n, double* out) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        V a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
        for (size_t t = 0; t < count; t++) {
            const double* from = now + i - index[t];
            const double h = value[t];
            a += Load(from) * h;
            b += Load(from + 4) * h;
        }
        Store(out + i, a);
        Store(out + i + 4, b);
    }
    for (; i < n; i++) {
        double v = 0.0;
        for (size_t t = 0; t < count; t++)
            v += now[i - index[t]] * value[t];
        out[i] = v;
    }
}

static inline void FadeBody(const int* index, const double* value, size_t count,
                            const int* previousIndex, const double* previousValue,
                            size_t previousCount, const double* now, int n, const double* weight,
                            const double* fading, double* out) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        V a = {0, 0, 0, 0};
        for (size_t t = 0; t < count; t++)
            a += Load(now + i - index[t]) * value[t];
        a = Load(weight + i) * a;
        const V f = Load(fading + i);
        for (size_t t = 0; t < previousCount; t++)
            a += (Load(now + i - previousIndex[t]) * f) * previousValue[t];
        Store(out + i, a);
    }
    for (; i < n; i++) {
        double v = 0.0;
        for (size_t t = 0; t < count; t++)
            v += now[i - index[t]] * value[t];
        v = weight[i] * v;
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

// The four lines side by side, one sample at a time: the recursion runs through time.
static inline void NetworkBody(SKestrelNetworkBlock* k, const double* inL, const double* inR,
                               double* outL, double* outR, int n) {
    double gain = k->Gain, feedback = k->Feedback;
    const double gainTarget = k->GainTarget, feedbackTarget = k->FeedbackTarget;
    V x1 = Load(k->X1), x2 = Load(k->X2), y1 = Load(k->Y1), y2 = Load(k->Y2);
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
        const V v = {line[0][position[0]], line[1][position[1]], line[2][position[2]],
                     line[3][position[3]]};
        const V y = ((c0 * v + c1 * x1) + c2 * x2) - d1 * y1 - d2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        outL[i] = (y[0] + y[2]) * s;
        outR[i] = (y[1] + y[3]) * s;
        const double c = (y[0] + y[1] + y[2] + y[3]) * (-0.5 * g);
        const V in = {inL[i], inR[i], inL[i], inR[i]};
        const V m = (g * y + in) + c;
        for (int j = 0; j < 4; j++) {
            line[j][position[j]] = m[j];
            if (++position[j] == length[j]) position[j] = 0;
        }
    }
    k->Gain = gain;
    k->Feedback = feedback;
    Store(k->X1, x1);
    Store(k->X2, x2);
    Store(k->Y1, y1);
    Store(k->Y2, y2);
    for (int j = 0; j < 4; j++)
        k->Position[j] = position[j];
}

static inline SKestrelKernels Table(const char* name) {
    return {name, ConvolveBody, FadeBody, NetworkBody};
}
