/**
 * A labelled PIN input: characters hidden, numeric keypad, focused when shown. It keeps of what is
 * typed or pasted what its `rule` takes (`keptPinText`), with an optional caption below.
 */
import { keptPinText, type PinRule } from '../lib/pin-text';
import { LabelledField } from './labelled-field';

interface PinFieldProps {
  id: string;
  label: string;
  value: string;
  onChange: (pin: string) => void;
  rule: PinRule;
  caption?: string;
}

export function PinField({ id, label, value, onChange, rule, caption }: PinFieldProps) {
  return (
    <LabelledField id={id} label={label} caption={caption}>
      <input
        id={id}
        className="field-input pin-input"
        type="password"
        inputMode="numeric"
        autoComplete="off"
        placeholder="••••"
        autoFocus
        value={value}
        onChange={(event) => onChange(keptPinText(event.target.value, rule))}
      />
    </LabelledField>
  );
}
