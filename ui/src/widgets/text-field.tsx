/** A text input with its visible label, which is also its accessible name. */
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
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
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
    </div>
  );
}
