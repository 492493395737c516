// Device contexts over QPainter.
//
//  - CPaintDC draws on a window inside its WM_PAINT handler.
//  - CClientDC draws on a window outside painting: what it draws is kept
//    with the window and shown over the next paint (the window asks for an
//    update), inverting and XOR drawing as a mask applied by XOR, so that
//    drawing a rubber band twice removes it.
//  - A memory DC (CreateCompatibleDC) draws into the bitmap selected into it.
#pragma once

#include <memory>

#include "gdiobjects.h"  // for CPen, CBrush, CFont, CBitmap

class CString;
class CWnd;
class QPainter;
struct DCState;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory DC; it draws once a bitmap is selected into it.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Each returns the object selected before (the DC's default at first).
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int index);

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    int SetROP2(int mode);
    int GetROP2() const;

    CPoint MoveTo(int x, int y);
    // From the current position to (x, y), the end point left out.
    BOOL LineTo(int x, int y);
    // Outline with the pen inside the rectangle, inside filled with the brush.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    int FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

    // Text in UTF-8; (x, y) is the top left of the text.
    BOOL TextOut(int x, int y, LPCTSTR text, int length);
    BOOL TextOut(int x, int y, const CString& text);
    // Returns the text height; with DT_CALCRECT only measures, widening or
    // heightening rect to fit.
    int DrawText(LPCTSTR text, int length, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    CSize GetTextExtent(LPCTSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const;

    // The source must be a memory DC with a bitmap selected.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight, DWORD rop);

    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF color);

protected:
    // Subclasses paint on a window or on its kept marks.
    void beginOn(class QPaintDevice* device);
    void end();
    // Where drawing with the current mode goes; the window's client DC
    // keeps inverting drawing apart from copied drawing.
    virtual QPainter* painterFor(bool inverting);
    // Drawing into a mask rather than onto the pixels themselves.
    virtual bool drawsMarks() const { return false; }

    std::unique_ptr<DCState> d;

private:
    template <typename Draw>
    bool draw(Draw&& paint, bool usesPen);
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    QPainter* painterFor(bool inverting) override;
    bool drawsMarks() const override { return true; }

private:
    CWnd* m_wnd;
    std::unique_ptr<QPainter> m_overlayPainter;
    std::unique_ptr<QPainter> m_maskPainter;
};
