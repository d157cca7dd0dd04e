# Front door: `make test` and `make play` work on a fresh Debian machine.
PACKAGES := cmake ninja-build g++ pkg-config libsqlite3-dev libyaml-dev libbullet-dev libgtest-dev libgmock-dev libbenchmark-dev
# The desktop front end and its tests under a real X server (software rendering).
PACKAGES += libsdl2-dev libepoxy-dev libstb-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri libimgui-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PRESET ?= ci
# `make play` opens the game in a window when there is a display; without one it runs this
# scripted player headless (`make play DEMO=` plays freely headless, printing the log).
DEMO ?= content/demo/mission_run.yaml

.PHONY: deps test play bench check clean format

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

# The optimised build's tests, then the same tests under AddressSanitizer and UBSan.
test: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET)
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

play: deps
	cmake --preset release
	cmake --build --preset release --target streetline
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  ./build/release/streetline play $(ARGS); \
	else \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): playing the headless demo instead."; \
	  ./build/release/streetline play $(if $(DEMO),--demo $(DEMO),--headless) $(ARGS); \
	fi

bench: deps
	cmake --preset release -DSTREETLINE_BENCH=ON
	cmake --build --preset release
	@for b in build/release/bench/bench_*; do echo "== $$b"; \
	  case $$b in *desktop*) sh tests/desktop/run_xvfb.sh $$b;; *) $$b;; esac; done

check: deps
	cmake --preset release
	cmake --build --preset release --target streetline
	./build/release/streetline check

format:
	find src apps tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
