# The two commands of the README, and the sanitizer run of CI. Each installs what
# is missing from Debian's packages first, then builds with all cores.
SHELL := /bin/bash
NPROC := $(shell nproc)
# Most tests wait on real timers rather than compute: run twice as many as cores.
TEST_JOBS := $(shell echo $$(( $$(nproc) * 2 )))
BUILD ?= build
SAN_BUILD ?= build-sanitize
SAMPLE ?= SamplePhone
# Warnings as errors: on in CI (CI=true, or "make test WERROR=ON").
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)

# fonts-wqy-microhei: every unified Han glyph of Unicode 5.1 (U+4E00-U+9FC3) and
# Latin, for the Chinese UI, in 5 MB installed; Noto CJK would take 90 MB. The
# build carries it into the application folder, so the program looks the same
# whatever fonts a machine has. jq: tools/check-headers.sh reads the build's
# compile commands with it.
DEPS := cmake ninja-build g++ pkg-config \
        qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev qt5-image-formats-plugins \
        libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler \
        libminizip-dev zlib1g-dev libasound2-dev libxcb1-dev \
        libgtest-dev libbenchmark-dev \
        xvfb xauth zip unzip fonts-wqy-microhei clang-format jq
# Only for the tests that check the look does not change with the fonts a
# machine has instead: make test and make test-sanitize install them, make run
# and make build do not. locales and libc-l10n: the sources of the German
# locale that the tests make for their run in another language, and the C
# library's German messages.
TEST_DEPS := fonts-droid-fallback fonts-noto-cjk fonts-dejavu-core locales libc-l10n

.PHONY: all deps test-deps build test test-sanitize run bench clean

all: build

# Installs whichever of the packages given are missing.
define install_missing
	@missing=""; \
	for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  sudo=""; [ "$$(id -u)" = 0 ] || sudo=sudo; \
	  $$sudo apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install_missing,$(DEPS))

test-deps: deps
	$(call install_missing,$(TEST_DEPS))

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMU_WERROR=$(WERROR)
	cmake --build $(BUILD) -j$(NPROC)

test: build test-deps
	cd $(BUILD) && ctest --output-on-failure -j$(TEST_JOBS)

test-sanitize: test-deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DEMU_SANITIZE=ON -DEMU_BUILD_BENCH=OFF \
	  -DEMU_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
	cmake --build $(SAN_BUILD) -j$(NPROC)
	cd $(SAN_BUILD) && ctest --output-on-failure -j$(TEST_JOBS)

run: build
	tools/sample/run.sh $(BUILD) $(SAMPLE)

bench: build
	tools/run-bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
