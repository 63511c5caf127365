// A small window host of Idmod.dll: the Read button opens the reader's port (once), authenticates
// and reads the card in read mode 1, then shows both card faces and the photo as pictures, the
// card's fields beside them, and the last result code in the status line.
//
//   card-viewer [--port <n>] [--card <sample card>] [--read]
//
// --card puts a sample card on the simulated reader, --read reads once at start.
#include <windows.h>
// The control, GDI+, shell and crypto headers need the Windows types declared first.
#include <Idmod.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "CardFields.h"
#include "LibraryFiles.h"
#include "ResultCodes.h"
#include "SimulatedReader.h"

using namespace idmod_examples;

namespace {

constexpr int kReadButtonId = 101;
constexpr int kPortEditId = 102;
constexpr int kClientWidth = 1140;
constexpr int kClientHeight = 590;
constexpr int kMargin = 12;
constexpr int kTop = 48;
// The boxes are in client coordinates. The faces fill the left column from 48 to 308 and from 318
// to 578, which leaves a margin of 12 above the client height of 590; the other column begins at
// 432, 12 to the right of them.
const RECT kFrontBox = {kMargin, kTop, kMargin + 408, kTop + 260};
const RECT kBackBox = {kMargin, kTop + 270, kMargin + 408, kTop + 530};
const RECT kPhotoBox = {432, kTop, 432 + 204, kTop + 252};
const RECT kDetailsBox = {652, kTop, kClientWidth - kMargin, kTop + 252};
const RECT kFieldsBox = {432, kTop + 262, kClientWidth - kMargin, kTop + 530};

// Lets unique_ptr give a COM object back through Release instead of delete.
struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};

// A picture the window owns, decoded from the bytes of a bitmap or JPEG file.
using Picture = std::unique_ptr<Gdiplus::Bitmap>;

// Gives null for empty bytes and for any failure; DrawPicture shows a caption in place of a null
// picture.
Picture DecodePicture(const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return nullptr;
  IStream* raw = nullptr;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &raw) != S_OK) return nullptr;
  // From here on each return releases the stream. The decoded bitmap below is declared later and
  // so goes first, while its stream still exists.
  std::unique_ptr<IStream, ComRelease> stream(raw);
  ULONG written = 0;
  if (stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written) != S_OK) {
    return nullptr;
  }
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.get()));
  // FromStream can return an object that holds only an error status, so both the pointer and the
  // status are checked.
  if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok) return nullptr;
  // A copy of its own, so the picture no longer needs the stream.
  Picture copy(decoded->Clone(0, 0, static_cast<INT>(decoded->GetWidth()),
                              static_cast<INT>(decoded->GetHeight()), PixelFormat24bppRGB));
  if (!copy || copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return copy;
}

// A face's JPEG from its Base64 text; a face that was not made is one space.
std::vector<BYTE> FaceJpeg(WideAccessor accessor) {
  std::vector<wchar_t> text(IDMOD_BASE64_FACE_SIZE_U / sizeof(wchar_t));
  // The accessor takes the buffer's size in bytes, not in characters, and puts the size of the
  // text there.
  int size = static_cast<int>(text.size() * sizeof(wchar_t));
  // One space and its terminator are 2 UTF-16 units, 4 bytes, so anything up to that size is no
  // picture.
  if (accessor(text.data(), &size) != 1 || size <= 4) return {};
  DWORD length = 0;
  // Turns bytes into characters without the terminator: 10 bytes are 5 units, so 4 characters.
  DWORD chars = static_cast<DWORD>(size / sizeof(wchar_t) - 1);
  // The first call, without a buffer, only asks for the decoded length; the second one decodes.
  if (!CryptStringToBinaryW(text.data(), chars, CRYPT_STRING_BASE64, nullptr, &length, nullptr,
                            nullptr)) {
    return {};
  }
  std::vector<BYTE> bytes(length);
  if (!CryptStringToBinaryW(text.data(), chars, CRYPT_STRING_BASE64, bytes.data(), &length, nullptr,
                            nullptr)) {
    return {};
  }
  bytes.resize(length);
  return bytes;
}

std::vector<BYTE> PhotoBitmap() {
  std::vector<BYTE> bytes(IDMOD_BMP_SIZE);
  // Holds the buffer's capacity on the way in and the length of the data afterwards.
  int size = IDMOD_BMP_SIZE;
  if (GetBMPData(bytes.data(), &size) != 1) return {};
  // A photo that did not decode is delivered as zero bytes.
  if (bytes[0] != 'B' || bytes[1] != 'M') return {};
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

// Widens byte by byte, which is right for ASCII only; text in another encoding would come out
// garbled.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The state that the window procedure, the painting and the reading share. The font is borrowed
// from WinMain, which must keep it alive as long as the window uses it, while the pictures are
// owned here. openPort means something only while portOpen is true.
struct Viewer {
  HWND window = nullptr;
  HWND portEdit = nullptr;
  HWND fields = nullptr;
  HWND details = nullptr;
  HWND status = nullptr;
  HFONT font = nullptr;
  bool portOpen = false;
  int openPort = 0;
  std::wstring kindTitle;
  std::wstring samId;
  Picture front;
  Picture back;
  Picture photo;
};

Viewer g_viewer;

// exportName selects the table of meanings for the code, while call is the text shown, which can
// include the argument.
void SetStatus(const char* exportName, const std::string& call, int code) {
  std::string meaning = DescribeResult(exportName, code);
  std::string remedy = RemedyFor(exportName, code);
  char line[1024];
  // A line that is too long is cut at 1023 characters and still terminated.
  std::snprintf(line, sizeof line, "%s = %d: %s%s%s", call.c_str(), code, meaning.c_str(),
                remedy.empty() ? "" : ". ", remedy.c_str());
  SetWindowTextW(g_viewer.status, Widen(line).c_str());
}

// The list view's UTF-16 messages by name, so the host builds the same with or without UNICODE.
void AddFieldRow(const std::wstring& label, const std::wstring& value) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  // The current count as the index appends the row at the end.
  item.iItem = ListView_GetItemCount(g_viewer.fields);
  // The structure wants a non-const pointer because it also serves for reading text back;
  // inserting does not change the label.
  item.pszText = const_cast<wchar_t*>(label.c_str());
  LRESULT row = SendMessageW(g_viewer.fields, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (row < 0) return;
  LVITEMW cell = {};
  // Column 0 is the label inserted above, so the value goes into column 1 of the row that the list
  // reported.
  cell.iSubItem = 1;
  cell.pszText = const_cast<wchar_t*>(value.c_str());
  SendMessageW(g_viewer.fields, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&cell));
}

// Fills the window from the library's current card, so it belongs after a successful read and
// before the next one.
void ShowCard() {
  ListView_DeleteAllItems(g_viewer.fields);
  const CardKindInfo* kind = KindOfLastCard();
  g_viewer.kindTitle = kind ? Widen(kind->title) : L"";
  if (kind != nullptr) {
    for (size_t i = 0; i < kind->fieldCount; ++i) {
      std::wstring value;
      // A field that cannot be read gets no row, rather than an empty one.
      if (ReadTextField(kind->fields[i].accessor, value)) {
        AddFieldRow(Widen(kind->fields[i].label), value);
      }
    }
    // Serves both numeric accessors in turn; each value is turned into a row before the next call
    // overwrites it.
    int value = 0;
    int size = static_cast<int>(sizeof value);
    if (GetSexCode(&value, &size) == 1) AddFieldRow(L"Sex code", std::to_wstring(value));
    if (kind->hasIssuesNum && GetIssuesNum(&value) == 1) {
      AddFieldRow(L"Issue count", std::to_wstring(value));
    }
  }
  g_viewer.front = DecodePicture(FaceJpeg(Getbase64FrontBMPDataU));
  g_viewer.back = DecodePicture(FaceJpeg(Getbase64backBMPDataU));
  g_viewer.photo = DecodePicture(PhotoBitmap());

  std::vector<BYTE> fingerprint(IDMOD_FP_SIZE);
  int size = IDMOD_FP_SIZE;
  bool hasFingerprint = false;
  if (GetFPDate(fingerprint.data(), &size) == 1) {
    // The accessor also succeeds for a card without a fingerprint, so a block of nothing but zeros
    // counts as none.
    for (BYTE b : fingerprint) hasFingerprint = hasFingerprint || b != 0;
  }
  std::wstring details = g_viewer.kindTitle + L"\r\n\r\nFingerprint: ";
  details += hasFingerprint ? L"on the card" : L"none";
  details += L"\r\nSecurity module: " + g_viewer.samId;
  details += L"\r\n\r\nFiles of this read (faces, photo, text export) in\r\n" + LibraryFolder();
  SetWindowTextW(g_viewer.details, details.c_str());
  // The pictures are not controls: they appear when the invalidated window gets its WM_PAINT.
  InvalidateRect(g_viewer.window, nullptr, TRUE);
}

// Nothing of the previous guest stays on the screen once a new read is asked for: a read that
// fails at any step shows an empty card.
void ClearCard() {
  ListView_DeleteAllItems(g_viewer.fields);
  g_viewer.kindTitle.clear();
  g_viewer.front = Picture();
  g_viewer.back = Picture();
  g_viewer.photo = Picture();
  SetWindowTextW(g_viewer.details, L"");
  InvalidateRect(g_viewer.window, nullptr, TRUE);
}

// Runs the steps in the order open, authenticate, read. The first step that fails leaves its
// result code in the status line and ends the attempt with the card area empty.
void ReadCard() {
  ClearCard();
  BOOL translated = FALSE;
  int port = static_cast<int>(GetDlgItemInt(g_viewer.window, kPortEditId, &translated, TRUE));
  // An empty or unreadable port box falls back to the first USB port.
  if (!translated) port = IDMOD_PORT_USB_FIRST;
  // An open port is kept for later reads. Only another number in the box closes it and opens the
  // new one.
  if (!g_viewer.portOpen || port != g_viewer.openPort) {
    if (g_viewer.portOpen) RDK_CloseComm();
    // Cleared before the new attempt, so that after a failed open the next click tries again
    // instead of using a closed port.
    g_viewer.portOpen = false;
    int opened = RDK_InitComm(port);
    std::string call = "RDK_InitComm(" + std::to_string(port) + ")";
    if (opened != 1) {
      SetStatus("RDK_InitComm", call, opened);
      return;
    }
    g_viewer.portOpen = true;
    g_viewer.openPort = port;
    // The security module's number is fetched once per opened port and kept for the later reads on
    // it.
    wchar_t samId[IDMOD_SAMID_SIZE_U / sizeof(wchar_t)] = {};
    g_viewer.samId = RDK_GetSAMIDU(samId) == 1 ? samId : L"not reported";
  }
  int authenticated = RDK_Authenticate();
  if (authenticated != 1) {
    SetStatus("RDK_Authenticate", "RDK_Authenticate", authenticated);
    return;
  }
  // The read runs on the window's own thread and holds up its messages, so the wait cursor is set
  // by hand and put back afterwards.
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  int read = RDK_Read_Content(IDMOD_READ_MODE_FULL);
  SetCursor(previous);
  SetStatus("RDK_Read_Content", "RDK_Read_Content(1)", read);
  // A failed read has discarded the previous card as well: the card stays cleared, without a
  // list of files that this read did not write.
  if (read == IDMOD_READ_DONE) ShowCard();
}

void DrawPicture(Gdiplus::Graphics& graphics, HDC dc, const Picture& picture, const RECT& box,
                 const wchar_t* caption) {
  Gdiplus::Pen frame(Gdiplus::Color(255, 180, 180, 180));
  // GDI+ draws the right and bottom edges at x + width and y + height, so one pixel less keeps the
  // frame inside the box.
  graphics.DrawRectangle(&frame, static_cast<INT>(box.left), static_cast<INT>(box.top),
                         static_cast<INT>(box.right - box.left - 1),
                         static_cast<INT>(box.bottom - box.top - 1));
  if (!picture) {
    // DrawTextW takes a rectangle it may change, so it gets a copy of the constant box.
    RECT text = box;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(128, 128, 128));
    DrawTextW(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // Scaled to fit the box, keeping the picture's proportions.
  double width = picture->GetWidth();
  double height = picture->GetHeight();
  // The smaller of the two ratios wins, measured inside the frame. A picture of 101 by 200 in the
  // photo box allows 202 / 101 = 2 across but 250 / 200 = 1.25 down, so it is drawn 126 by 250 at
  // x = 471, y = 49.
  double scale = (box.right - box.left - 2) / width;
  if ((box.bottom - box.top - 2) / height < scale) scale = (box.bottom - box.top - 2) / height;
  int w = static_cast<int>(width * scale);
  int h = static_cast<int>(height * scale);
  int x = box.left + (box.right - box.left - w) / 2;
  int y = box.top + (box.bottom - box.top - h) / 2;
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  graphics.DrawImage(picture.get(), x, y, w, h);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(window, &paint);
  // Meant for the captions, which DrawPicture writes through the device context rather than
  // through GDI+.
  HGDIOBJ oldFont = SelectObject(dc, g_viewer.font);
  {
    // The inner block ends the Graphics object before the font is restored and EndPaint takes the
    // device context back.
    Gdiplus::Graphics graphics(dc);
    DrawPicture(graphics, dc, g_viewer.front, kFrontBox, L"front face");
    DrawPicture(graphics, dc, g_viewer.back, kBackBox, L"back face");
    DrawPicture(graphics, dc, g_viewer.photo, kPhotoBox, L"photo");
  }
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
}

// Needs the window and the font in g_viewer to be set already, so WinMain creates both before the
// children.
HWND Child(const wchar_t* className, const wchar_t* text, DWORD style, const RECT& box, int id) {
  HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, box.left, box.top,
                               box.right - box.left, box.bottom - box.top, g_viewer.window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_viewer.font), TRUE);
  return child;
}

void CreateChildren(int port) {
  Child(L"STATIC", L"Port", SS_CENTERIMAGE, {kMargin, 10, kMargin + 34, 36}, 0);
  g_viewer.portEdit = Child(L"EDIT", std::to_wstring(port).c_str(), WS_BORDER | ES_NUMBER,
                            {50, 10, 120, 36}, kPortEditId);
  Child(L"BUTTON", L"Read", BS_DEFPUSHBUTTON | WS_TABSTOP, {130, 10, 220, 36}, kReadButtonId);
  g_viewer.details = Child(L"STATIC", L"", SS_LEFT, kDetailsBox, 0);
  g_viewer.fields =
      Child(WC_LISTVIEWW, L"", WS_BORDER | LVS_REPORT | LVS_NOSORTHEADER, kFieldsBox, 0);
  ListView_SetExtendedListViewStyle(g_viewer.fields, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 130;
  column.pszText = const_cast<wchar_t*>(L"Field");
  SendMessageW(g_viewer.fields, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // The list is 1128 - 432 = 696 wide, so this column gets 562; with the 130 of the first, 4
  // pixels remain for the borders.
  column.cx = kFieldsBox.right - kFieldsBox.left - 134;
  column.pszText = const_cast<wchar_t*>(L"Value");
  SendMessageW(g_viewer.fields, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  // Created without a size, because a status bar places itself at the bottom of its parent.
  g_viewer.status = CreateWindowExW(
      0, STATUSCLASSNAMEW, L"Press Read to read the card on the reader", WS_CHILD | WS_VISIBLE, 0,
      0, 0, 0, g_viewer.window, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(g_viewer.status, WM_SETFONT, reinterpret_cast<WPARAM>(g_viewer.font), TRUE);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The id alone decides, so notifications from the port box and other controls are swallowed
      // here.
      if (LOWORD(wParam) == kReadButtonId) ReadCard();
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_SIZE:
      // The bar works out its new place from the parent when it gets this message, so the zeros do
      // no harm.
      SendMessageW(g_viewer.status, WM_SIZE, 0, 0);
      return 0;
    case WM_DESTROY:
      // Makes GetMessageW return 0, which ends the loop in WinMain.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

struct Options {
  int port = IDMOD_PORT_USB_FIRST;
  std::wstring card;
  bool readAtStart = false;
};

// Unknown arguments are passed over, and so is --port or --card as the last word, since its value
// is missing.
Options ParseOptions() {
  Options options;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // Starts at 1, past the program's own name.
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--port" && i + 1 < argc) {
      // Text that is not a number gives port 0, which is then passed on as it is.
      options.port = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    } else if (arg == L"--card" && i + 1 < argc) {
      options.card = argv[++i];
    } else if (arg == L"--read") {
      options.readAtStart = true;
    }
  }
  // The array and its strings are one block, so a single call frees them; the card name was copied
  // before.
  if (argv != nullptr) LocalFree(argv);
  return options;
}

struct FontRelease {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontRelease>;

OwnedFont UiFont(const wchar_t* face) {
  // A negative height asks for the height of the characters, without the extra leading of the
  // cell.
  return OwnedFont(CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                               DEFAULT_PITCH | FF_SWISS, face));
}

// The fields are Chinese text; where the face is missing, the system picks one for the Chinese
// character set.
OwnedFont ChineseUiFont() { return UiFont(L"Microsoft YaHei"); }

// Keeps GDI+ running for the lifetime of the object. When the start fails the token stays 0 and no
// shutdown follows.
struct GdiplusSession {
  ULONG_PTR token = 0;
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
  ~GdiplusSession() {
    if (token != 0) Gdiplus::GdiplusShutdown(token);
  }
};

}  // namespace

// Sets up in the order the parts depend on each other: controls and GDI+, window class, font,
// window, children. A sample card is put on the reader before the first read, and the port is
// closed only after the message loop has ended.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  Options options = ParseOptions();
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  GdiplusSession gdiplus;

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // Windows expects a system colour given as a brush to be raised by one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"IdmodCardViewer";
  RegisterClassExW(&windowClass);

  OwnedFont font = ChineseUiFont();
  g_viewer.font = font.get();
  // Without a sizing border or a maximize box the client area keeps its size, which the fixed
  // boxes rely on.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // The extra 24 leave room for the status bar below the boxes; AdjustWindowRect then adds the
  // caption and borders around this client size.
  RECT frame = {0, 0, kClientWidth, kClientHeight + 24};
  AdjustWindowRect(&frame, style, FALSE);
  g_viewer.window = CreateWindowExW(0, windowClass.lpszClassName, L"Idmod card viewer", style,
                                    CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                    frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (g_viewer.window == nullptr) return 1;
  CreateChildren(options.port);
  ShowWindow(g_viewer.window, show);
  UpdateWindow(g_viewer.window);

  // When the sample card is not found the message stays in the status line and --read is ignored,
  // so no other card is read by mistake.
  if (!options.card.empty() && PutSampleCard(options.card).empty()) {
    SetWindowTextW(g_viewer.status, (L"No card fixture " + options.card).c_str());
  } else if (options.readAtStart) {
    ReadCard();
  }

  MSG message;
  // The result is 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Gives the plain window a dialog's keyboard handling, such as Tab between controls; messages
    // it has dealt with must not be dispatched again.
    if (!IsDialogMessageW(g_viewer.window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (g_viewer.portOpen) RDK_CloseComm();
  // g_viewer is a global and outlives WinMain, but GDI+ shuts down when this function returns. The
  // pictures must therefore be freed here, while GDI+ is still running.
  g_viewer.front.reset();
  g_viewer.back.reset();
  g_viewer.photo.reset();
  return 0;
}
