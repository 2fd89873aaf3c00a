/*
 * Keeps a picture as unpadded R, G, B or R, G, B, A rows and moves it into another picture or into
 * a window's back buffer. Between pictures, Draw trims the rectangle to the destination's size and
 * clip box and blends by the source's alpha, and TextureFill tiles with wrapped offsets. Toward a
 * back buffer, each path builds 24-bit top-down DIB rows in a per-thread scratch buffer, swapping
 * to blue, green, red and padding rows to four bytes, then passes them to SetDIBits. DrawFiltered
 * takes rows a CAreaScaler has already filtered and sends them through a staging bitmap. Draw,
 * DrawScaled and DrawFiltered refuse pictures with alpha.
 */
#include "graphics/FrameBuffer.h"
#include "graphics/AreaScaler.h"
#include "graphics/BackBuffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

CFrameBuffer::CFrameBuffer(int width, int height, bool alpha)
    : ClipLeft(0), ClipRight(width - 1), ClipTop(0), ClipBottom(height - 1),
      Width(width > 0 ? width : 0), Height(height > 0 ? height : 0), Data(nullptr), Alpha(alpha) {
    // Width and Height are already clamped to zero or more, so a negative size gives an empty
    // buffer. At least one byte is allocated, so Data is not null, and memset touches only the
    // real bytes.
    const size_t bytes = static_cast<size_t>(Width) * Height * BytesPerPixel();
    Data = new unsigned char[bytes ? bytes : 1];
    std::memset(Data, 160, bytes);
}

CFrameBuffer::~CFrameBuffer() {
    Free();
}

void CFrameBuffer::Free() {
    delete[] Data;
    // Nulling after delete[] makes a later Free or the destructor delete nothing twice.
    Data = nullptr;
}

void CFrameBuffer::Clear() {
    Width = Height = 0;
    // The pointer is dropped without delete[]: what Data held is not released here.
    Data = nullptr;
    Alpha = false;
}

void CFrameBuffer::SetClip(int left, int top, int right, int bottom) {
    ClipLeft = left;
    ClipTop = top;
    ClipRight = right;
    ClipBottom = bottom;
}

void CFrameBuffer::SetPixel(int x, int y, unsigned long colour, unsigned char alpha) {
    // This is the offset of pixel (x, y) in unpadded rows. For 0x00336699 the bytes become 0x99,
    // 0x66, 0x33, with red first.
    unsigned char* p = Data + (static_cast<size_t>(y) * Width + x) * BytesPerPixel();
    p[0] = static_cast<unsigned char>(colour);
    p[1] = static_cast<unsigned char>(colour >> 8);
    p[2] = static_cast<unsigned char>(colour >> 16);
    if (Alpha) p[3] = alpha;
}

void CFrameBuffer::FillRect(int x, int y, int w, int h, unsigned long colour, unsigned char alpha) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            SetPixel(i, j, colour, alpha);
}

void CFrameBuffer::DrawRect(int x, int y, int w, int h, unsigned long colour, unsigned char alpha) {
    for (int i = x; i < x + w; i++) {
        SetPixel(i, y, colour, alpha);
        SetPixel(i, y + h - 1, colour, alpha);
    }
    for (int j = y; j < y + h; j++) {
        SetPixel(x, j, colour, alpha);
        SetPixel(x + w - 1, j, colour, alpha);
    }
}

void CFrameBuffer::Fill(unsigned long colour, int x, int y, int w, int h) {
    // The rectangle is cut to the clip box, inclusive at both ends: x = 5, w = 10 with ClipRight 9
    // gives columns 5 … 9.
    int left = x < ClipLeft ? ClipLeft : x;
    int top = y < ClipTop ? ClipTop : y;
    int right = x + w - 1 > ClipRight ? ClipRight : x + w - 1;
    int bottom = y + h - 1 > ClipBottom ? ClipBottom : y + h - 1;
    // The clip rectangle is the caller's; the buffer's own edges still hold.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > Width - 1) right = Width - 1;
    if (bottom > Height - 1) bottom = Height - 1;
    for (int j = top; j <= bottom; j++)
        for (int i = left; i <= right; i++)
            SetPixel(i, j, colour, 0);
}

void CFrameBuffer::Fill(unsigned long colour) {
    Fill(colour, 0, 0, Width, Height);
}

void CFrameBuffer::Draw(CFrameBuffer* destination, int dx, int dy, int sx, int sy, int w, int h) {
    // Negative source coordinates shift the destination the other way and shorten the copy: sx =
    // −3, w = 10, dx = 4 becomes sx = 0, w = 7, dx = 7. Negative destination coordinates then do
    // the same to the source.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    // The far edges are cut only against the destination's size.
    if (dx + w > destination->Width) w = destination->Width - dx;
    if (dy + h > destination->Height) h = destination->Height - dy;
    if (w <= 0 || h <= 0) return;
    // A rectangle wholly outside the clip box is dropped before any trimming to it.
    if (dx + w < destination->ClipLeft || dx > destination->ClipRight ||
        dy + h < destination->ClipTop || dy > destination->ClipBottom)
        return;
    // Trimming a near edge by k pixels moves the source start by the same k, so the pixels stay
    // aligned.
    if (dx < destination->ClipLeft) {
        const int k = destination->ClipLeft - dx;
        w -= k;
        sx += k;
        dx = destination->ClipLeft;
    }
    if (dy < destination->ClipTop) {
        const int k = destination->ClipTop - dy;
        h -= k;
        sy += k;
        dy = destination->ClipTop;
    }
    if (dx + w - 1 > destination->ClipRight) w = destination->ClipRight - dx + 1;
    if (dy + h - 1 > destination->ClipBottom) h = destination->ClipBottom - dy + 1;
    // Trimming can leave nothing. For example, a rectangle ending exactly at ClipLeft gets k = w
    // and so w = 0.
    if (w <= 0 || h <= 0) return;

    const int sb = BytesPerPixel(), db = destination->BytesPerPixel();
    const double scale = 1.0 / 255;
    for (int row = 0; row < h; row++) {
        const unsigned char* s = Data + (static_cast<size_t>(sy + row) * Width + sx) * sb;
        unsigned char* d =
            destination->Data + (static_cast<size_t>(dy + row) * destination->Width + dx) * db;
        for (int col = 0; col < w; col++, s += sb, d += db) {
            // Without source alpha, the colour is copied and any destination alpha byte keeps its
            // value.
            if (!Alpha) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                continue;
            }
            // The ends of the blend as it would compute them (255 × (1 / 255) is exactly 1):
            // the destination kept, or the source taken.
            if (s[3] == 0) continue;
            if (s[3] == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                continue;
            }
            // Each channel becomes f × source + (1 − f) × destination, truncated toward zero by
            // the cast.
            const double f = s[3] * scale;
            for (int c = 0; c < 3; c++)
                d[c] = static_cast<unsigned char>(f * s[c] + (1.0 - f) * d[c]);
        }
    }
}

void CFrameBuffer::TextureFill(CFrameBuffer* destination, int ox, int oy) {
    if (Width <= 0 || Height <= 0 || !Data) return;
    // Offsets are window positions; a negative one wraps like any other.
    ox = (ox % Width + Width) % Width;
    oy = (oy % Height + Height) % Height;
    const int sb = BytesPerPixel(), db = destination->BytesPerPixel();
    for (int j = 0; j < destination->Height; j++) {
        const int y = (oy + j) % Height;
        for (int i = 0; i < destination->Width; i++) {
            const int x = (ox + i) % Width;
            const unsigned char* s = Data + (static_cast<size_t>(y) * Width + x) * sb;
            unsigned char* d =
                destination->Data + (static_cast<size_t>(j) * destination->Width + i) * db;
            // Only the three colour bytes are copied, so a destination with alpha keeps its alpha
            // bytes.
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

namespace {

// 24-bit DIB rows, each padded to four bytes, pixels in blue, green, red order.
size_t DibStride(int width) {
    // Rounds 3 × width up to a multiple of four: width 5 gives 15 + 3 = 18, which the mask brings
    // down to 16.
    return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

void TopDownHeader(BITMAPINFO& info, int width, int height) {
    info = BITMAPINFO{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height makes the DIB top-down, so the first row of data is the top row, as in
    // this buffer.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
}

// Zeroed room for n bytes of DIB rows, kept per thread from one transfer to the next:
// an editor's redraws allocate nothing once it has drawn at its size.
unsigned char* RowBuffer(size_t n) {
    thread_local std::vector<unsigned char> rows;
    // assign refills with zeros on every call, so the padding at each row's end is zero. The
    // pointer holds until this thread's next call.
    rows.assign(n, 0);
    return rows.data();
}

} // namespace

// x and w are ignored; whole rows are always sent.
void CFrameBuffer::Draw(CBackBuffer* back, int, int y, int, int h) {
    if (!back || !Data || Alpha) return;
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (y + h > Height) h = Height - y;
    if (h <= 0) return;
    const size_t stride = DibStride(Width);
    unsigned char* rows = RowBuffer(stride * h);
    for (int r = 0; r < h; r++) {
        const unsigned char* s = Data + static_cast<size_t>(y + r) * Width * 3;
        unsigned char* d = rows + r * stride;
        for (int x = 0; x < Width; x++, s += 3, d += 3) {
            // R, G, B here become B, G, R in the DIB.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    BITMAPINFO info;
    TopDownHeader(info, Width, Height);
    // The start scan counts from the bottom of the full-height DIB: Height 200, y = 10, h = 20
    // gives start 170 and 20 lines, the rows 10 … 29 from the top.
    SetDIBits(back->GetDC(), back->GetBitmap(), static_cast<UINT>(Height - y - h),
              static_cast<UINT>(h), rows, &info, DIB_RGB_COLORS);
}

void CFrameBuffer::Draw(CBackBuffer* back) {
    Draw(back, 0, 0, Width, Height);
}

void CFrameBuffer::DrawScaled(CBackBuffer* back, int y, int h, int scale) {
    // A scale of 1 or less takes the unscaled path.
    if (scale <= 1) return Draw(back, 0, y, Width, h);
    if (!back || !Data || Alpha) return;
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (y + h > Height) h = Height - y;
    // The back buffer must hold the whole enlarged picture, not only these rows.
    if (h <= 0 || back->GetWidth() < Width * scale || back->GetHeight() < Height * scale) return;
    const int width = Width * scale;
    const size_t stride = DibStride(width);
    // Each source row becomes scale rows. One row is built by repeating each pixel scale times,
    // then memcpy copies it, padding included, scale − 1 times.
    unsigned char* rows = RowBuffer(stride * h * scale);
    for (int r = 0; r < h; r++) {
        const unsigned char* s = Data + static_cast<size_t>(y + r) * Width * 3;
        unsigned char* first = rows + static_cast<size_t>(r) * scale * stride;
        unsigned char* d = first;
        for (int x = 0; x < Width; x++, s += 3)
            for (int k = 0; k < scale; k++, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        for (int k = 1; k < scale; k++)
            std::memcpy(first + k * stride, first, stride);
    }
    BITMAPINFO info;
    TopDownHeader(info, width, Height * scale);
    // Start and count scale too: Height 200, y = 10, h = 20, scale 2 gives start 340 and 40 lines.
    SetDIBits(back->GetDC(), back->GetBitmap(), static_cast<UINT>((Height - y - h) * scale),
              static_cast<UINT>(h * scale), rows, &info, DIB_RGB_COLORS);
}

void CFrameBuffer::DrawFiltered(CBackBuffer* back, CBackBuffer* staging, CAreaScaler* scaler,
                                int x0, int y0, int x1, int y1) {
    if (!back || !staging || !scaler || !Data || Alpha) return;
    const int width = scaler->GetWidth(), height = scaler->GetHeight();
    // The rectangle is cut to the scaler's window, and both bitmaps must hold the whole window.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width), y1 = std::min(y1, height);
    if (x1 <= x0 || y1 <= y0 || back->GetWidth() < width || back->GetHeight() < height ||
        staging->GetWidth() < width || staging->GetHeight() < height)
        return;
    // block stays valid until the scaler's next Filter call.
    const unsigned char* block = scaler->Filter(Data, x0, y0, x1, y1);
    // A DIB narrower than the bitmap fills its left columns, on the rows it names.
    BITMAPINFO info;
    TopDownHeader(info, x1 - x0, height);
    // The DIB is full height but only x1 − x0 wide. Start height − y1 with y1 − y0 lines puts the
    // filtered rows on staging rows y0 … y1 − 1, in its left columns. BitBlt then copies them from
    // column 0 to column x0 of the back buffer.
    SetDIBits(staging->GetDC(), staging->GetBitmap(), static_cast<UINT>(height - y1),
              static_cast<UINT>(y1 - y0), block, &info, DIB_RGB_COLORS);
    BitBlt(back->GetDC(), x0, y0, x1 - x0, y1 - y0, staging->GetDC(), 0, y0, SRCCOPY);
}

void CFrameBuffer::TextureFill(CBackBuffer* back, int ox, int oy) {
    if (!back || !Data || Width <= 0 || Height <= 0) return;
    const int bw = back->GetWidth(), bh = back->GetHeight();
    if (bw <= 0 || bh <= 0) return;
    ox = (ox % Width + Width) % Width;
    oy = (oy % Height + Height) % Height;
    // With alpha bpp is 4, so pixels are found at their real offsets and the alpha byte is not
    // sent.
    const int bpp = BytesPerPixel();
    const size_t stride = DibStride(bw);
    unsigned char* rows = RowBuffer(stride * bh);
    for (int j = 0; j < bh; j++) {
        const int sy = (oy + j) % Height;
        unsigned char* d = rows + j * stride;
        for (int i = 0; i < bw; i++, d += 3) {
            const unsigned char* s =
                Data + (static_cast<size_t>(sy) * Width + (ox + i) % Width) * bpp;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    BITMAPINFO info;
    TopDownHeader(info, bw, bh);
    // Start scan 0 with bh lines covers the whole bitmap, so every back-buffer pixel takes a
    // wrapped source pixel.
    SetDIBits(back->GetDC(), back->GetBitmap(), 0, static_cast<UINT>(bh), rows, &info,
              DIB_RGB_COLORS);
}
