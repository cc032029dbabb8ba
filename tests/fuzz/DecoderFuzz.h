// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz case each: the input bytes choose the layout, the code page and the
// chunking, and the rest is the line. A broken invariant prints what broke and
// aborts, so that libFuzzer and the random driver alike stop on it.

// Feeds data to the decoder and checks it against a model of the line buffer.
void FuzzDecoderOnce(const std::uint8_t* data, std::size_t size);

// Decodes data in every code page the program knows, and checks the lengths.
void FuzzTextCodecOnce(const std::uint8_t* data, std::size_t size);

// Builds a "tarelog decode" command line from data, runs it and checks the output.
// workDir holds the files the command line may name (written by this function).
void FuzzDecodeCommandOnce(const std::uint8_t* data, std::size_t size, const char* workDir);
