/*
 * Turns a 32-bit picture into a Windows cursor by way of a colour bitmap with alpha and an empty
 * mask. An empty picture or a failed bitmap or cursor creation gives nullptr, and the temporary
 * bitmaps are released either way.
 */
#include "platform/win32/win32_cursor.h"

#include <cstring>
#include <vector>

#include "platform/win32/windows_headers.h"

namespace vonkel::platform {

void* CreateCursorFromPicture(const PixelView& picture, int hot_x, int hot_y) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.width;
  header.bV5Height = -picture.height;  // top-down, like the picture
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  // One copy suffices: rows of 32-bit pixels need no padding in a DIB.
  std::memcpy(bits, picture.pixels,
              static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);

  // With an alpha channel in the colour picture the mask only has to exist: all zero.
  const size_t mask_row_bytes = static_cast<size_t>((picture.width + 15) / 16) * 2;
  // CreateBitmap expects rows padded to 16 bits: a width of 17 gives (17 + 15) / 16 = 2 words, or
  // 4 bytes.
  std::vector<std::uint8_t> mask_bits(mask_row_bytes * static_cast<size_t>(picture.height), 0);
  HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, mask_bits.data());

  ICONINFO info{};
  info.fIcon = FALSE;
  info.xHotspot = static_cast<DWORD>(hot_x);
  info.yHotspot = static_cast<DWORD>(hot_y);
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON cursor = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return cursor;
}

}  // namespace vonkel::platform
