#pragma once
// Project information: written with the foundation work.
