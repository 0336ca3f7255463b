// SPDX-License-Identifier: GPL-3.0-or-later
// The unit on which the shared precompiled headers are made: it has nothing of its own.
