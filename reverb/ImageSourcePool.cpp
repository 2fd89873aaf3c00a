#include "reverb/ImageSourcePool.h"
#include "reverb/ImageSource.h"

#include <new>

struct CImageSourcePool::SSlot {
    alignas(CImageSource) unsigned char Bytes[sizeof(CImageSource)];
};

CImageSourcePool::CImageSourcePool()
    : Slots(new SSlot[Capacity]), Xs(new double[Capacity]), Ys(new double[Capacity]),
      Amplitudes(new double[Capacity]), Parents(new int[Capacity]), Depths(new int[Capacity]),
      Used(0), Lost(0), Made(0) {}

// The nodes hold nothing but pointers into the slots: releasing the slots is all.
CImageSourcePool::~CImageSourcePool() = default;

CImageSource* CImageSourcePool::Node(int i) const {
    return std::launder(reinterpret_cast<CImageSource*>(Slots[i].Bytes));
}

__attribute__((always_inline)) inline int CImageSourcePool::Place(int parent, double x, double y,
                                                                  double a) {
    // Nodes take their slots as the walk meets them, so slot order is the walk's order,
    // and every child's slot lies after its parent's.
    const int at = Used++;
    Parents[at] = parent;
    Depths[at] = parent < 0 ? 0 : Depths[parent] + 1;
    Xs[at] = x;
    Ys[at] = y;
    Amplitudes[at] = a;
    return at;
}

void* CImageSourcePool::Allocate(const CImageSource* parent, double x, double y) {
    if (Used >= Capacity) {
        Lost++;
        return nullptr;
    }
    const int up =
        parent ? static_cast<int>(reinterpret_cast<const SSlot*>(parent) - Slots.get()) : -1;
    return Slots[Place(up, x, y, 0.0)].Bytes;
}

const CImageSource* CImageSourcePool::At(int i) const {
    // The objects, from the flat tree: each child linked to its parent in slot order,
    // which is the order the walk made them in.
    for (; Made < Used; Made++) {
        auto* node = new (Slots[Made].Bytes) CImageSource;
        node->Amplitude = Amplitudes[Made];
        node->x = Xs[Made];
        node->y = Ys[Made];
        node->Pool = const_cast<CImageSourcePool*>(this);
        if (Parents[Made] >= 0) {
            CImageSource* parent = Node(Parents[Made]);
            parent->Children[parent->ChildCount++] = node;
        }
    }
    return Node(i);
}

void CImageSourcePool::Build(const SSize* room, const SPos* source, double amplitude,
                             double reflection, double horizon) {
    // The recursion of CImageSource's constructor, node for node and in its order, with
    // a stack of its own: a child's subtree is built before its next sibling, and each
    // node's children are the images in its walls (left, right, bottom, top) that lie
    // nearer the room than the horizon. Every value is computed as the recursion does.
    Used = 0;
    Lost = 0;
    Made = 0;
    const double r2 = (horizon * SpeedOfSound) * (horizon * SpeedOfSound);
    const double w = room->width, h = room->height;
    struct SFrame {
        int Index;      // the node's slot
        unsigned Walls; // the children still to build, one bit per wall
    };
    SFrame stack[Capacity];
    int depth = 0;
    // A node in the next slot, with the walls it has children in.
    auto open = [&](int parent, double x, double y, double a) __attribute__((always_inline)) {
        const int at = Place(parent, x, y, a);
        const bool xLow = x<0, xHigh = x> w, yLow = y<0, yHigh = y> h;
        const double dx = xLow ? -x : (xHigh ? x - w : 0.0);
        const double dy = yLow ? -y : (yHigh ? y - h : 0.0);
        const unsigned walls = (!xLow && x * x + dy * dy < r2) |
                               (!xHigh && (w - x) * (w - x) + dy * dy < r2) << 1 |
                               (!yLow && y * y + dx * dx < r2) << 2 |
                               (!yHigh && (h - y) * (h - y) + dx * dx < r2) << 3;
        stack[depth++] = {at, walls};
    };
    open(-1, source->x, source->y, amplitude);
    while (depth > 0) {
        SFrame& top = stack[depth - 1];
        if (top.Walls == 0) {
            depth--;
            continue;
        }
        const int wall = __builtin_ctz(top.Walls);
        top.Walls &= top.Walls - 1;
        if (Used >= Capacity) { // full: the pool counts what it had to leave out
            Lost++;
            continue;
        }
        const int parent = top.Index;
        const double x = Xs[parent], y = Ys[parent];
        // The image in the wall: left, right, bottom, top.
        const double xs[4] = {-x, 2 * w - x, x, x};
        const double ys[4] = {y, y, -y, 2 * h - y};
        open(parent, xs[wall], ys[wall], Amplitudes[parent] * reflection);
    }
}

void CImageSourcePool::SetReflection(double reflection) {
    for (int i = 1; i < Used; i++)
        Amplitudes[i] = Amplitudes[Parents[i]] * reflection;
    for (int i = 1; i < Made; i++)
        Node(i)->Amplitude = Amplitudes[i];
}

void CImageSourcePool::Copy(const CImageSource* tree) {
    Used = 0;
    Lost = 0;
    if (tree) CopyNode(tree, nullptr);
    Made = Used; // CopyNode made the objects as it went
}

CImageSource* CImageSourcePool::CopyNode(const CImageSource* from, const CImageSource* parent) {
    void* slot = Allocate(parent, from->x, from->y);
    if (!slot) return nullptr;
    auto* node = new (slot) CImageSource;
    node->Amplitude = Amplitudes[static_cast<SSlot*>(slot) - Slots.get()] = from->Amplitude;
    node->x = from->x;
    node->y = from->y;
    node->Pool = this;
    for (int i = 0; i < from->ChildCount; i++)
        if (CImageSource* child = CopyNode(from->Children[i], node))
            node->Children[node->ChildCount++] = child;
    return node;
}
