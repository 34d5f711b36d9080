"""Generators, mutators and oracles for the field-agreement differential test."""
