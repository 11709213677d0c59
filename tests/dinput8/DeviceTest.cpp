// The system devices: cooperative levels, acquisition and its loss, and what GetDeviceState
// delivers.
#include <string.h>

#include "DInputFixture.h"
#include "dinput8/DataFormat.h"

namespace dinput8test {
namespace {

using Device = DInputTest;

// Puts the system devices through their calls in varying orders and checks the result codes along
// with what lands in the caller's buffer. Motion, buttons and keys are set straight on the
// headless host, while focus changes go through HostEvent, whose message loop lets the Win32 layer
// act on them. A device needs a data format before Acquire and an acquisition before
// GetDeviceState. Format and level can be changed only while it is not acquired.
constexpr DWORD kExcl = DISCL_EXCLUSIVE, kNonEx = DISCL_NONEXCLUSIVE, kFg = DISCL_FOREGROUND, kBg = DISCL_BACKGROUND;

// All rows run in turn on the same two devices. That works because neither is ever acquired, so a
// level accepted by one row does not block the next.
TEST_F(Device, CooperativeLevelTable) {
  enum Which { None, Live, Stale };
  struct Case {
    Which window;
    DWORD flags;
    HRESULT expected;
  };
  const Case cases[] = {
      // Without a window only the desktop's level is allowed.
      {None, kNonEx | kBg, DI_OK},
      {None, kNonEx | kFg, E_HANDLE},  // the program's call
      {None, kExcl | kFg, E_HANDLE},
      {None, kExcl | kBg, E_HANDLE},
      // A pair missing or doubled is refused before the window is looked at.
      {None, 0, DIERR_INVALIDPARAM},
      {None, kFg, DIERR_INVALIDPARAM},
      {None, kNonEx, DIERR_INVALIDPARAM},
      {None, kExcl | kNonEx | kFg, DIERR_INVALIDPARAM},
      {None, kNonEx | kFg | kBg, DIERR_INVALIDPARAM},
      {Live, kNonEx | kFg, DI_OK},
      {Live, kExcl | kFg, DI_OK},
      {Live, kNonEx | kBg, DI_OK},
      {Live, kNonEx | kFg | DISCL_NOWINKEY, DI_OK},
      {Live, kExcl | kBg, DIERR_UNSUPPORTED},
      {Live, kNonEx | kFg | 0x100, DIERR_INVALIDPARAM},
      {Stale, kNonEx | kFg, E_HANDLE},
      {Stale, kNonEx | kBg, E_HANDLE},
  };
  HWND live = Window();
  HWND stale = Window();
  // The handle keeps its value but no longer names a window, which must be refused even for the
  // background level that a null window is allowed.
  DestroyWindow(stale);
  IDirectInputDevice8A* devices[] = {Mouse(), Keyboard()};
  for (IDirectInputDevice8A* d : devices) {
    for (const Case& c : cases) {
      // The enum prints as a number: 0 is None, 1 is Live, 2 is Stale.
      SCOPED_TRACE(testing::Message() << "window " << c.window << " flags 0x" << std::hex << c.flags);
      HWND hwnd = c.window == None ? nullptr : c.window == Live ? live : stale;
      EXPECT_EQ(d->SetCooperativeLevel(hwnd, c.flags), c.expected);
    }
  }
}

TEST_F(Device, NoLevelChangeOrFormatChangeWhileAcquired) {
  HWND hwnd = Window();
  IDirectInputDevice8A* mouse = Mouse();
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  // No level has been set yet; a data format alone is enough to acquire.
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  EXPECT_EQ(mouse->SetCooperativeLevel(hwnd, kNonEx | kBg), DIERR_ACQUIRED);
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DIERR_ACQUIRED);
  EXPECT_EQ(mouse->Unacquire(), DI_OK);
  // A second Unacquire is a harmless no-op with its own success code, not an error.
  EXPECT_EQ(mouse->Unacquire(), DI_NOEFFECT);
  // The same two calls now succeed, so it was the acquisition that blocked them and not their
  // arguments.
  EXPECT_EQ(mouse->SetCooperativeLevel(hwnd, kNonEx | kBg), DI_OK);
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
}

// The program's set-up: NULL window with FOREGROUND (refused), poll, acquire -- all before its
// window is shown. The device stays a background one and keeps delivering.
TEST_F(Device, TheProgramsSetUpGivesABackgroundMouseThatIgnoresActivation) {
  HWND hwnd = Window();
  IDirectInputDevice8A* mouse = Mouse();
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  EXPECT_EQ(mouse->SetCooperativeLevel(nullptr, kFg | kNonEx), E_HANDLE);
  EXPECT_EQ(mouse->Poll(), DIERR_NOTACQUIRED);
  // The refused level left the device at its default, so Acquire succeeds although the window is
  // still hidden. Had the foreground level been stored, this would give DIERR_OTHERAPPHASPRIO.
  EXPECT_EQ(mouse->Acquire(), DI_OK);
  // Acquiring twice is not a failure: S_FALSE passes a SUCCEEDED check and says that nothing
  // changed.
  EXPECT_EQ(mouse->Acquire(), S_FALSE);
  EXPECT_EQ(mouse->Poll(), DI_NOEFFECT);
  EXPECT_TRUE(headless::RelativeMouse());

  ShowWindow(hwnd, SW_SHOWDEFAULT);
  HostEvent(headless::Action::FocusLost);
  ASSERT_FALSE(Active(hwnd));

  headless::AddMouseMotion(40, -3);
  DIMOUSESTATE state;
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 40);
  EXPECT_EQ(state.lY, -3);
  HostEvent(headless::Action::Hide);
  headless::AddMouseMotion(-7, 0);
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  // The earlier read cleared the 40, so this is -7 alone and not 33.
  EXPECT_EQ(state.lX, -7);
}

TEST_F(Device, AForegroundDeviceNeedsAndLosesTheActivation) {
  HWND hwnd = Window();
  IDirectInputDevice8A* keyboard = Keyboard();
  ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  ASSERT_EQ(keyboard->SetCooperativeLevel(hwnd, kFg | kNonEx), DI_OK);
  EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO) << "the window is not shown yet";

  ShowWindow(hwnd, SW_SHOWDEFAULT);
  ASSERT_TRUE(Active(hwnd));
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  BYTE keys[256];
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);

  HostEvent(headless::Action::FocusLost);
  // The fill pattern shows whether the failed read below wrote anything.
  memset(keys, 0xAB, sizeof keys);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(keys[0], 0xAB);
  EXPECT_EQ(keyboard->Poll(), DIERR_NOTACQUIRED);
  // Losing the focus also bars a new acquisition until the window is active again.
  EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);

  // Coming back does not restore it by itself; a new Acquire does.
  HostEvent(headless::Action::FocusGained);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);

  // A loss that is over before the next read still counts.
  HostEvent(headless::Action::FocusLost);
  // Both events pass with no device call between them. The window is active again by the time of
  // the read, so checking the activation only then would miss the loss.
  HostEvent(headless::Action::FocusGained);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
}

TEST_F(Device, NotAcquiredLeavesTheBufferAlone) {
  IDirectInputDevice8A* mouse = Mouse();
  DIMOUSESTATE state;
  memset(&state, 0xAB, sizeof state);
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED) << "no format either";
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  headless::AddMouseMotion(5, 5);
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  // Four untouched 0xAB bytes read as one LONG; the cast avoids comparing a negative number with
  // the unsigned constant.
  EXPECT_EQ(uint32_t(state.lX), 0xABABABABu);
  EXPECT_EQ(state.rgbButtons[3], 0xAB);
  // The null buffer is reported ahead of the missing acquisition, which would otherwise give
  // DIERR_NOTACQUIRED here too.
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, nullptr), E_POINTER);
}

TEST_F(Device, AcquireWantsAFormat) {
  IDirectInputDevice8A* mouse = Mouse();
  EXPECT_EQ(mouse->Acquire(), DIERR_INVALIDPARAM);
  // A refused Acquire must not leave the host's mouse in relative mode.
  EXPECT_FALSE(headless::RelativeMouse());
}

TEST_F(Device, MouseMotionAccumulatesUntilReadAndTheReadClearsIt) {
  IDirectInputDevice8A* mouse = Mouse();
  mouse->SetDataFormat(&c_dfDIMouse);
  headless::AddMouseMotion(100, 100);  // before the acquisition: not reported
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  headless::AddMouseMotion(3, 4, 120);
  headless::AddMouseMotion(2, -1);
  headless::SetMouseButton(0, true);
  headless::SetMouseButton(2, true);
  DIMOUSESTATE s;
  ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
  // The two motions add up: 3 + 2 = 5 across and 4 - 1 = 3 down. Had the motion from before
  // Acquire been kept, these would be 105 and 103.
  EXPECT_EQ(s.lX, 5);
  EXPECT_EQ(s.lY, 3);
  EXPECT_EQ(s.lZ, 120);
  EXPECT_EQ(s.rgbButtons[0], 0x80);
  EXPECT_EQ(s.rgbButtons[1], 0);
  EXPECT_EQ(s.rgbButtons[2], 0x80);
  ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 0);
  EXPECT_EQ(s.lY, 0);
  EXPECT_EQ(s.lZ, 0);
  EXPECT_EQ(s.rgbButtons[0], 0x80) << "buttons are state, not motion";
}

// Relative mode follows the acquisition both ways; left on, it would outlast the device's use of
// the mouse.
TEST_F(Device, UnacquiringTheMouseEndsRelativeMode) {
  IDirectInputDevice8A* mouse = Mouse();
  mouse->SetDataFormat(&c_dfDIMouse);
  mouse->Acquire();
  EXPECT_TRUE(headless::RelativeMouse());
  mouse->Unacquire();
  EXPECT_FALSE(headless::RelativeMouse());
}

TEST_F(Device, KeyboardBytesAre0x80ByDikCode) {
  IDirectInputDevice8A* keyboard = Keyboard();
  keyboard->SetDataFormat(&c_dfDIKeyboard);
  // Refused for want of a window, as in the level table, so the keyboard keeps its default level
  // and can be acquired with no window at all.
  keyboard->SetCooperativeLevel(nullptr, kFg | kNonEx);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  headless::SetKeyDown(DIK_ESCAPE, true);
  headless::SetKeyDown(DIK_UP, true);
  headless::SetKeyDown(DIK_RCONTROL, true);
  BYTE keys[256];
  // With every byte preset to 0xAB, the loop below also proves that the keys which are up are
  // written as 0 and not skipped.
  memset(keys, 0xAB, sizeof keys);
  ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
  for (int i = 0; i < 256; ++i) {
    bool down = i == DIK_ESCAPE || i == DIK_UP || i == DIK_RCONTROL;
    EXPECT_EQ(keys[i], down ? 0x80 : 0) << i;
  }
}

TEST_F(Device, TheSizeMustBeTheFormats) {
  IDirectInputDevice8A* mouse = Mouse();
  IDirectInputDevice8A* keyboard = Keyboard();
  mouse->SetDataFormat(&c_dfDIMouse);
  keyboard->SetDataFormat(&c_dfDIKeyboard);
  mouse->Acquire();
  keyboard->Acquire();
  BYTE buffer[300];
  memset(buffer, 0xAB, sizeof buffer);
  // The mouse record is 16 bytes, so 15 and 17 are its nearest misses, and 20 is the size of the
  // other mouse record. A larger buffer is refused just like a smaller one.
  for (DWORD size : {0u, 15u, 17u, 20u, 256u}) EXPECT_EQ(mouse->GetDeviceState(size, buffer), DIERR_INVALIDPARAM);
  for (DWORD size : {16u, 255u, 257u}) EXPECT_EQ(keyboard->GetDeviceState(size, buffer), DIERR_INVALIDPARAM);
  EXPECT_EQ(buffer[0], 0xAB);

  // The eight-button record is 20 bytes.
  mouse->Unacquire();
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
  mouse->Acquire();
  DIMOUSESTATE2 s2;
  EXPECT_EQ(mouse->GetDeviceState(sizeof s2, &s2), DI_OK);
  // The 16 bytes that matched the first format are now wrong: the size is checked against the
  // format in force.
  EXPECT_EQ(mouse->GetDeviceState(sizeof(DIMOUSESTATE), &s2), DIERR_INVALIDPARAM);
}

TEST_F(Device, MalformedFormatsAreRefusedAndTheOldOneStays) {
  IDirectInputDevice8A* mouse = Mouse();
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);

  static const GUID kUnknownAxis = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  // Without DIDFT_OPTIONAL an object is required, so a GUID the mouse does not have fails the
  // whole format.
  DIOBJECTDATAFORMAT needsUnknown[] = {{&kUnknownAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  // A 4-byte axis at offset 8 would fill bytes 8 to 11 of an 8-byte record.
  DIOBJECTDATAFORMAT pastTheEnd[] = {{&GUID_XAxis, 8, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  // Bytes 2 to 5 fit the record, so the offset not being a multiple of 4 is the sole reason for
  // refusal.
  DIOBJECTDATAFORMAT misaligned[] = {{&GUID_XAxis, 2, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  // Instances count from 0 and the mouse's axes are 0 to 2, so instance 3 does not exist.
  DIOBJECTDATAFORMAT fourthAxis[] = {{nullptr, 0, DIDFT_AXIS | DIDFT_MAKEINSTANCE(3), 0}};
  auto make = [](DIOBJECTDATAFORMAT* objects, DWORD count, DWORD dataSize) {
    return DIDATAFORMAT{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, dataSize, count, objects};
  };
  // The second row covers the header fields: one object but no array, a record size that is not a
  // multiple of 4, an empty record, and one object more than the limit.
  DIDATAFORMAT bad[] = {
      make(needsUnknown, 1, 4), make(pastTheEnd, 1, 8), make(misaligned, 1, 8), make(fourthAxis, 1, 4),
      make(nullptr, 1, 4),       make(nullptr, 0, 6),     make(nullptr, 0, 0),     make(nullptr, dinput8::kMaxObjects + 1, 4),
  };
  DIDATAFORMAT wrongSize = c_dfDIMouse;
  // With 8-byte pointers the structure takes 32 bytes; 24 is its size with 4-byte pointers.
  wrongSize.dwSize = 24;
  DIDATAFORMAT bothModes = c_dfDIMouse;
  bothModes.dwFlags = DIDF_ABSAXIS | DIDF_RELAXIS;
  for (const DIDATAFORMAT& f : bad) EXPECT_EQ(mouse->SetDataFormat(&f), DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse->SetDataFormat(&wrongSize), DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse->SetDataFormat(&bothModes), DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse->SetDataFormat(nullptr), E_POINTER);

  // Acquire needs a format and the read needs its exact size, so both succeeding shows that the
  // first format outlived every refusal.
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  DIMOUSESTATE s;
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
}

// The record puts y at offset 0, the button at 4 and x at 8, 12 bytes in all, so the data must
// follow the format's offsets and not the usual mouse layout.
TEST_F(Device, ACustomFormatWithAbsoluteAxesGetsPositions) {
  struct Record {
    LONG y;
    BYTE button1;
    BYTE pad[3];
    LONG x;
  };
  DIOBJECTDATAFORMAT objects[] = {
      {&GUID_YAxis, offsetof(Record, y), DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
      {nullptr, offsetof(Record, button1), DIDFT_BUTTON | DIDFT_MAKEINSTANCE(1), 0},
      {&GUID_XAxis, offsetof(Record, x), DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
  };
  DIDATAFORMAT format = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(Record), 3, objects};
  IDirectInputDevice8A* mouse = Mouse();
  ASSERT_EQ(mouse->SetDataFormat(&format), DI_OK);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  headless::SetMouseButton(1, true);
  headless::AddMouseMotion(10, 20);
  Record r;
  ASSERT_EQ(mouse->GetDeviceState(sizeof r, &r), DI_OK);
  headless::AddMouseMotion(1, 2);
  ASSERT_EQ(mouse->GetDeviceState(sizeof r, &r), DI_OK);
  // Absolute axes are running totals that a read does not clear: 10 + 1 = 11 and 20 + 2 = 22.
  // Relative ones would give 1 and 2.
  EXPECT_EQ(r.x, 11);
  EXPECT_EQ(r.y, 22);
  EXPECT_EQ(r.button1, 0x80);
}

}  // namespace
}  // namespace dinput8test
