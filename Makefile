# Front door: `make test` and `make play` work on a fresh Debian machine.
PACKAGES := cmake ninja-build g++ pkg-config clang-format libsqlite3-dev libyaml-dev libbullet-dev libgtest-dev libgmock-dev libbenchmark-dev lld
# Models: the glTF reader (with its JSON parser) and the picture decoder.
PACKAGES += libtinygltf-dev nlohmann-json3-dev libstb-dev
# The desktop front end and its tests under a real X server (software rendering).
PACKAGES += libsdl2-dev libepoxy-dev libstb-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri libimgui-dev
# Pictures of headless runs: EGL on Mesa's surfaceless platform (no X server).
PACKAGES += libegl1 libegl-mesa0
# Installing and packaging: the icon and manual page generators, the Debian package (CPack's
# dependency list through dpkg-shlibdeps), and the validators the tests run on the installed files.
PACKAGES += python3 dpkg-dev file desktop-file-utils appstream man-db groff-base
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PRESET ?= ci
# `make play` opens the game in a window when there is a display; without one it runs this
# scripted player headless (`make play DEMO=` plays freely headless, printing the log).
DEMO ?= content/demo/mission_run.yaml

# `make install` puts the game under $(PREFIX) (bin/, share/); `make package` builds the Debian
# package into build/release/.
PREFIX ?= /usr/local

.PHONY: deps test play bench check clean format fuzz soak install package

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

# The optimised build's tests, then the same tests under AddressSanitizer and UBSan. The figures of
# the standing checks (fuzzer, crash trials, soak, determinism) are printed after each run.
CHECK_FIGURES = grep -hE '^(fuzz|crash trials|soak|determinism|alias bomb)' build/$(1)/Testing/Temporary/LastTest.log || true
test: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET)
	@$(call CHECK_FIGURES,$(PRESET))
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	@$(call CHECK_FIGURES,asan)

play: deps
	cmake --preset release
	cmake --build --preset release --target streetline
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  ./build/release/streetline play $(ARGS); \
	else \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): playing the headless demo instead."; \
	  ./build/release/streetline play $(if $(DEMO),--demo $(DEMO),--headless) $(ARGS); \
	fi

install: deps
	cmake --preset release
	cmake --build --preset release
	@s=""; if [ "$$(id -u)" != 0 ] && ! { mkdir -p "$(PREFIX)" 2>/dev/null && [ -w "$(PREFIX)" ]; }; then s=sudo; fi; \
	  echo "$$s cmake --install build/release --prefix $(PREFIX)"; \
	  $$s cmake --install build/release --prefix "$(PREFIX)"

package: deps
	cmake --preset release
	cmake --build --preset release --target package
	@ls build/release/*.deb

bench: deps
	cmake --preset release -DSTREETLINE_BENCH=ON
	cmake --build --preset release
	@for b in build/release/bench/bench_*; do echo "== $$b"; \
	  case $$b in *desktop*) sh tests/desktop/run_xvfb.sh $$b;; *) $$b;; esac; done

check: deps
	cmake --preset release
	cmake --build --preset release --target streetline
	./build/release/streetline check

# The long standing checks: the fuzzer for 200000 inputs (at most 20 minutes) and 200 crash trials
# under ASan and UBSan; a soak of a million frames that fails if resident memory grows by 1 MB.
FUZZ_ITERATIONS ?= 200000
FUZZ_SECONDS ?= 1200
fuzz: deps
	cmake --preset asan
	cmake --build --preset asan --target streetline_checks
	./build/asan/tests/streetline_checks fuzz --iterations $(FUZZ_ITERATIONS) --seconds $(FUZZ_SECONDS) --seed $(or $(SEED),1)
	./build/asan/tests/streetline_checks crash --trials 200 --seed $(or $(SEED),1)

soak: deps
	cmake --preset release
	cmake --build --preset release --target streetline
	./build/release/streetline soak --frames 1000000 --seed $(or $(SEED),1) --max-growth 1024

format:
	find src apps tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
