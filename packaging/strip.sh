#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The strip of the package build: as Debian's dh_strip does, it also drops the
# .comment and .note sections that a stripped program does not need.
exec strip --remove-section=.comment --remove-section=.note "$@"
