// Storage for the nodes of one image-source tree, reserved when it is made: building a
// tree into it allocates nothing, so the room can be rebuilt on the audio thread. A
// new tree replaces the old one in place; readers of the old tree must be done with it.
// The tree is kept flat (positions, parents, depths and amplitudes in walk order); its
// nodes as objects are made when first asked for after a change (Root, At), which the
// audio thread never does.
#pragma once

#include "reverb/Geometry.h"

#include <memory>

class CImageSource;

class CImageSourcePool {
public:
    // Nodes one pool holds. The 0.075 s horizon (25.95 m) and the smallest room
    // (10 m × 10 m) bound a tree at 104 nodes, with the source near a wall; the rest
    // is margin. Larger rooms hold fewer.
    static constexpr int Capacity = 256;

    CImageSourcePool();
    ~CImageSourcePool();

    // Replaces the tree by the one CImageSource(0, room, source, amplitude, reflection,
    // horizon) would build; horizon in seconds. No lock: the caller owns the pool.
    void Build(const SSize* room, const SPos* source, double amplitude, double reflection,
               double horizon);
    // The tree's nodes, made first if the tree changed since they were last asked for:
    // the pool's owner's thread, or one holding its lock (the machine's), since making
    // them writes the pool; allocates nothing.
    const CImageSource* Root() const { return Used > 0 ? At(0) : nullptr; }
    // Replaces the tree by a copy of `tree` (a heap tree, say), node for node.
    void Copy(const CImageSource* tree);
    // The same tree after the walls changed: every node's amplitude again its parent's
    // times reflection, as building it computes them; the root keeps its own.
    void SetReflection(double reflection);
    void Clear() {
        Used = 0;
        Made = 0;
    }
    int Size() const { return Used; }
    // Nodes the last Build could not place (0 for every room the machine makes).
    int Dropped() const { return Lost; }

    // The tree flattened in the walk's order (depth first, children in slot order): node
    // i's position, its parent's index (-1 for the root, always below i), its depth and
    // its amplitude.
    const double* X() const { return Xs.get(); }
    const double* Y() const { return Ys.get(); }
    const int* Parent() const { return Parents.get(); }
    const int* Depth() const { return Depths.get(); }
    const double* Amplitude() const { return Amplitudes.get(); }
    // Node i as an object, as Root makes them.
    const CImageSource* At(int i) const;

    CImageSourcePool(const CImageSourcePool&) = delete;
    CImageSourcePool& operator=(const CImageSourcePool&) = delete;

private:
    struct SSlot;
    CImageSource* Node(int i) const;
    CImageSource* CopyNode(const CImageSource* from, const CImageSource* parent);
    // A free node's storage for Copy's node at (x, y) whose parent is `parent` (null for
    // the root), or null when the pool is full (counted in Dropped).
    void* Allocate(const CImageSource* parent, double x, double y);
    // Takes the next slot for a node at (x, y) with amplitude a under the slot `parent`
    // (-1: the root), in the flat arrays only.
    int Place(int parent, double x, double y, double a);

    std::unique_ptr<SSlot[]> Slots;
    std::unique_ptr<double[]> Xs, Ys, Amplitudes;
    std::unique_ptr<int[]> Parents, Depths;
    int Used;
    int Lost;
    mutable int Made; // nodes made as objects for the current tree: 0 or Used
};
