#pragma once

#include <memory>

#include "CapturingWindow.h"
#include "FakeOpener.h"
#include "StubDiscovery.h"
#include "StubPickers.h"
#include "StubRegistry.h"

// A window over stand-in platform layers; fill the stand-ins, then Create().
class WindowRig {
 public:
  CapturingWindow& Create() {
    window = std::make_unique<CapturingWindow>(otherOpener ? *otherOpener : opener, settings, registry,
                                               otherDiscovery ? *otherDiscovery : discovery, pickers);
    return *window;
  }
  template <class Widget>
  Widget* Find(const char* name) const {
    return window->findChild<Widget*>(QString::fromLatin1(name));
  }

  StubRegistry registry;
  StubDiscovery discovery;
  StubPickers pickers;
  FakeOpener opener;
  zv::ConnectionOpener* otherOpener = nullptr;  // in place of `opener` when set
  zv::ServerDiscovery* otherDiscovery = nullptr;  // in place of `discovery` when set
  zv::AppSettings settings;
  std::unique_ptr<CapturingWindow> window;
};
