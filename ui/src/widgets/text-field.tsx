/** A text input with its visible label, which is also its accessible name. */
import { LabelledField } from './labelled-field';

interface TextFieldProps {
  id: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
  type?: 'text' | 'email' | 'tel';
  placeholder?: string;
  required?: boolean;
  autoFocus?: boolean;
}

export function TextField({ id, label, value, onChange, type = 'text', placeholder, required, autoFocus }: TextFieldProps) {
  return (
    <LabelledField id={id} label={label}>
      <input
        id={id}
        className="field-input"
        type={type}
        placeholder={placeholder}
        required={required}
        autoFocus={autoFocus}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </LabelledField>
  );
}
