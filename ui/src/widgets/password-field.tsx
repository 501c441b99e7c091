/** A labelled password input with a button that shows or hides the characters. */
import { useState } from 'react';

import { IconButton } from './icon-button';
import { LabelledField } from './labelled-field';

interface PasswordFieldProps {
  id: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
}

export function PasswordField({ id, label, value, onChange }: PasswordFieldProps) {
  const [shown, setShown] = useState(false);
  return (
    <LabelledField id={id} label={label}>
      <div className="field-with-toggle">
        <input
          id={id}
          className="field-input"
          type={shown ? 'text' : 'password'}
          autoComplete="current-password"
          placeholder="Min. 6 characters"
          required
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
        <IconButton icon={shown ? 'visibility_off' : 'visibility'} label={shown ? 'Hide password' : 'Show password'} onClick={() => setShown((now) => !now)} />
      </div>
    </LabelledField>
  );
}
