/**
 * The frame every form field shares: a visible label tied to the input (so it is the input's
 * accessible name), the input itself, and an optional caption below.
 */
import type { ReactNode } from 'react';

interface LabelledFieldProps {
  id: string;
  label: string;
  caption?: string;
  children: ReactNode;
}

export function LabelledField({ id, label, caption, children }: LabelledFieldProps) {
  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      {children}
      {caption && <span className="field-caption">{caption}</span>}
    </div>
  );
}
